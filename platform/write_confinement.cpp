#include "platform/write_confinement.hpp"

#include <fcntl.h>
#include <linux/landlock.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

namespace {

// Rights of the first three rule-set versions; newer kernels keep their meaning.
constexpr uint64_t FS_WRITE_FILE = 1ULL << 1;
constexpr uint64_t FS_REMOVE_DIR = 1ULL << 4;
constexpr uint64_t FS_REMOVE_FILE = 1ULL << 5;
constexpr uint64_t FS_MAKE_CHAR = 1ULL << 6;
constexpr uint64_t FS_MAKE_DIR = 1ULL << 7;
constexpr uint64_t FS_MAKE_REG = 1ULL << 8;
constexpr uint64_t FS_MAKE_SOCK = 1ULL << 9;
constexpr uint64_t FS_MAKE_FIFO = 1ULL << 10;
constexpr uint64_t FS_MAKE_BLOCK = 1ULL << 11;
constexpr uint64_t FS_MAKE_SYM = 1ULL << 12;
constexpr uint64_t FS_REFER = 1ULL << 13;     // version 2: renames and links across directories
constexpr uint64_t FS_TRUNCATE = 1ULL << 14;  // version 3
constexpr uint64_t FS_IOCTL_DEV = 1ULL << 15; // version 5: ioctl on device files

// Version 4: TCP ports. Version 6: scopes, the programs outside the rules' own.
constexpr uint64_t NET_BIND_TCP = 1ULL << 0;
constexpr uint64_t NET_CONNECT_TCP = 1ULL << 1;
constexpr uint64_t SCOPE_ABSTRACT_UNIX_SOCKET = 1ULL << 0;
constexpr uint64_t SCOPE_SIGNAL = 1ULL << 1;

constexpr int NET_VERSION = 4;
constexpr int IOCTL_DEV_VERSION = 5;
constexpr int SCOPE_VERSION = 6;

constexpr uint64_t VERSION_1_WRITES = FS_WRITE_FILE | FS_REMOVE_DIR | FS_REMOVE_FILE | FS_MAKE_CHAR | FS_MAKE_DIR |
                                      FS_MAKE_REG | FS_MAKE_SOCK | FS_MAKE_FIFO | FS_MAKE_BLOCK | FS_MAKE_SYM;
constexpr uint64_t ALLOWED_BELOW = FS_WRITE_FILE | FS_REMOVE_DIR | FS_REMOVE_FILE | FS_MAKE_DIR | FS_MAKE_REG |
                                   FS_MAKE_SYM | FS_REFER | FS_TRUNCATE;
constexpr uint64_t ALLOWED_ON_NULL = FS_WRITE_FILE | FS_TRUNCATE | FS_IOCTL_DEV;

// Without version 2, renaming into another directory is refused even below the tree, so
// the first version is not enough.
constexpr int LEAST_VERSION = 2;

// The rule-set attribute as the newest kernels know it; older ones are given its first
// fields only (the size says which), since they refuse a larger one.
struct RuleSetAttribute {
  uint64_t handled_access_fs;
  uint64_t handled_access_net;
  uint64_t scoped;
};

bool forced_unavailable = false;

int rule_set_version() {
  static int version = static_cast<int>(
      syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION));
  return forced_unavailable ? -1 : version;
}

uint64_t handled_writes(bool shut_in) {
  uint64_t handled = VERSION_1_WRITES | FS_REFER;
  if (rule_set_version() >= 3) handled |= FS_TRUNCATE;
  if (shut_in && rule_set_version() >= IOCTL_DEV_VERSION) handled |= FS_IOCTL_DEV;
  return handled;
}

size_t attribute_size(const RuleSetAttribute& attribute) {
  if (attribute.scoped != 0) return sizeof attribute;
  if (attribute.handled_access_net != 0) return offsetof(RuleSetAttribute, scoped);
  return offsetof(RuleSetAttribute, handled_access_net);
}

RuleSetAttribute rule_set_attribute(bool shut_in) {
  RuleSetAttribute attribute = {handled_writes(shut_in), 0, 0};
  if (!shut_in) return attribute;
  if (rule_set_version() >= NET_VERSION) attribute.handled_access_net = NET_BIND_TCP | NET_CONNECT_TCP;
  if (rule_set_version() >= SCOPE_VERSION) attribute.scoped = SCOPE_ABSTRACT_UNIX_SOCKET | SCOPE_SIGNAL;
  return attribute;
}

bool allow_below(int rules, const char* path, uint64_t access, uint64_t handled) {
  int fd = open(path, O_PATH | O_CLOEXEC);
  if (fd < 0) return false;
  landlock_path_beneath_attr rule = {};
  rule.allowed_access = access & handled;
  rule.parent_fd = fd;
  bool added = syscall(SYS_landlock_add_rule, rules, LANDLOCK_RULE_PATH_BENEATH, &rule, 0) == 0;
  close(fd);
  return added;
}

int make_rules(const std::string& dir, bool shut_in, const std::vector<std::string>& terminals) {
  if (!write_confinement_available()) return -1;
  RuleSetAttribute attribute = rule_set_attribute(shut_in);
  int rules = static_cast<int>(syscall(SYS_landlock_create_ruleset, &attribute, attribute_size(attribute), 0));
  if (rules < 0) return -1;
  bool added = allow_below(rules, "/dev/null", ALLOWED_ON_NULL, attribute.handled_access_fs);
  if (added && !dir.empty()) added = allow_below(rules, dir.c_str(), ALLOWED_BELOW, attribute.handled_access_fs);
  for (const std::string& terminal : terminals) {
    if (added) added = allow_below(rules, terminal.c_str(), FS_WRITE_FILE, attribute.handled_access_fs);
  }
  if (!added) {
    close(rules);
    return -1;
  }
  return rules;
}

}  // namespace

bool write_confinement_available() { return rule_set_version() >= LEAST_VERSION; }

int make_write_rules(const std::string& dir) { return dir.empty() ? -1 : make_rules(dir, false, {}); }

int make_shut_in_rules(const std::string& dir, const std::vector<std::string>& terminals) {
  return make_rules(dir, true, terminals);
}

bool confine_this_thread(int rules) {
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
  return syscall(SYS_landlock_restrict_self, rules, 0) == 0;
}

int confinement_rule_set_version() { return rule_set_version(); }

void write_confinement_force_unavailable(bool unavailable) { forced_unavailable = unavailable; }
