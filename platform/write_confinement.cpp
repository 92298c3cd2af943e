#include "platform/write_confinement.hpp"

#include <fcntl.h>
#include <linux/landlock.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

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

constexpr uint64_t VERSION_1_WRITES = FS_WRITE_FILE | FS_REMOVE_DIR | FS_REMOVE_FILE | FS_MAKE_CHAR | FS_MAKE_DIR |
                                      FS_MAKE_REG | FS_MAKE_SOCK | FS_MAKE_FIFO | FS_MAKE_BLOCK | FS_MAKE_SYM;
constexpr uint64_t ALLOWED_BELOW = FS_WRITE_FILE | FS_REMOVE_DIR | FS_REMOVE_FILE | FS_MAKE_DIR | FS_MAKE_REG |
                                   FS_MAKE_SYM | FS_REFER | FS_TRUNCATE;
constexpr uint64_t ALLOWED_ON_NULL = FS_WRITE_FILE | FS_TRUNCATE;

// Without version 2, renaming into another directory is refused even below the tree, so
// the first version is not enough.
constexpr int LEAST_VERSION = 2;

int rule_set_version() {
  static int version = static_cast<int>(
      syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION));
  return version;
}

uint64_t handled_writes() {
  uint64_t handled = VERSION_1_WRITES | FS_REFER;
  if (rule_set_version() >= 3) handled |= FS_TRUNCATE;
  return handled;
}

bool allow_below(int rules, const char* path, uint64_t access) {
  int fd = open(path, O_PATH | O_CLOEXEC);
  if (fd < 0) return false;
  landlock_path_beneath_attr rule = {};
  rule.allowed_access = access & handled_writes();
  rule.parent_fd = fd;
  bool added = syscall(SYS_landlock_add_rule, rules, LANDLOCK_RULE_PATH_BENEATH, &rule, 0) == 0;
  close(fd);
  return added;
}

}  // namespace

bool write_confinement_available() { return rule_set_version() >= LEAST_VERSION; }

int make_write_rules(const std::string& dir) {
  if (!write_confinement_available()) return -1;
  landlock_ruleset_attr attributes = {};
  attributes.handled_access_fs = handled_writes();
  int rules = static_cast<int>(syscall(SYS_landlock_create_ruleset, &attributes, sizeof attributes, 0));
  if (rules < 0) return -1;
  if (!allow_below(rules, dir.c_str(), ALLOWED_BELOW) || !allow_below(rules, "/dev/null", ALLOWED_ON_NULL)) {
    close(rules);
    return -1;
  }
  return rules;
}

bool confine_this_thread(int rules) {
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
  return syscall(SYS_landlock_restrict_self, rules, 0) == 0;
}
