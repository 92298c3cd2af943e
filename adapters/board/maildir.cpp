#include "adapters/board/maildir.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <random>

#include "adapters/common/host_tool.hpp"
#include "platform/write_all.hpp"

namespace adapters {

namespace {

constexpr mode_t MAILDIR_MODE = 0700;
constexpr mode_t MESSAGE_MODE = 0600;
const char* const MAILDIR_PARTS[] = {"tmp", "new", "cur"};

bool is_letter_or_digit(unsigned char ch) {
  return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9');
}

std::string mailbox_part(const std::string& name, size_t at) {
  unsigned char ch = static_cast<unsigned char>(name[at]);
  if (ch == ' ' || ch == '_') return "_";
  if (ch >= 'a' && ch <= 'z') return std::string(1, static_cast<char>(ch - 'a' + 'A'));
  if (is_letter_or_digit(ch) || ch == '-') return std::string(1, static_cast<char>(ch));
  // A dot may stand only between two other characters, so "." and ".." never form.
  bool inner_dot = ch == '.' && at > 0 && at + 1 < name.size() && name[at - 1] != '.';
  if (inner_dot) return ".";
  char hex[4];
  std::snprintf(hex, sizeof hex, "%%%02X", ch);
  return hex;
}

bool is_real_directory(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool make_real_directory(const std::string& path, std::string& problem) {
  if (mkdir(path.c_str(), MAILDIR_MODE) != 0 && errno != EEXIST) {
    problem = "cannot make " + path;
    return false;
  }
  if (!is_real_directory(path)) problem = path + " is not a directory of its own";
  return problem.empty();
}

// The mail directory itself may be a link: where it lies is the operator's choice.
bool make_mail_root(const std::string& path, std::string& problem) {
  struct stat info;
  if (mkdir(path.c_str(), MAILDIR_MODE) != 0 && errno != EEXIST) {
    problem = "cannot make the mail directory " + path;
    return false;
  }
  if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) problem = path + " is not a directory";
  return problem.empty();
}

bool make_maildir(const std::string& box_path, std::string& problem) {
  if (!make_real_directory(box_path, problem)) return false;
  for (const char* part : MAILDIR_PARTS) {
    if (!make_real_directory(box_path + "/" + part, problem)) return false;
  }
  return true;
}

bool write_message(const std::string& path, const std::string& message, std::string& problem) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, MESSAGE_MODE);
  if (fd < 0) {
    problem = "cannot create " + path;
    return false;
  }
  bool written = write_all(fd, message) && fsync(fd) == 0;
  written = close(fd) == 0 && written;
  if (!written) {
    unlink(path.c_str());
    problem = "cannot write " + path;
  }
  return written;
}

void sync_directory(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

bool is_safe_box(const std::string& box) {
  return !box.empty() && box != "." && box != ".." && box[0] != '.' && box.find('/') == std::string::npos;
}

}  // namespace

std::string mailbox_name(const std::string& name) {
  std::string box;
  for (size_t at = 0; at < name.size(); ++at) box += mailbox_part(name, at);
  return box;
}

std::string mail_host_name() {
  char buffer[256] = "";
  std::string host;
  if (gethostname(buffer, sizeof buffer - 1) == 0) {
    for (const char* at = buffer; *at != '\0'; ++at) {
      unsigned char ch = static_cast<unsigned char>(*at);
      if (is_letter_or_digit(ch) || ch == '-' || ch == '.') host += *at;
    }
  }
  return host.empty() ? "localhost" : host;
}

std::string unique_delivery_name(const std::string& host) {
  static int deliveries = 0;
  auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  long long micros = std::chrono::duration_cast<std::chrono::microseconds>(since_epoch).count();
  std::random_device random;
  char text[96];
  std::snprintf(text, sizeof text, "%lld.M%06lldP%dQ%dR%08x", micros / 1000000, micros % 1000000,
                static_cast<int>(getpid()), ++deliveries, static_cast<unsigned>(random()));
  return std::string(text) + "." + host;
}

bool deliver_to_maildir(const std::string& mail_dir, const std::string& box, const std::string& unique,
                        const std::string& message, std::string& problem) {
  problem.clear();
  if (!is_safe_box(box) || !is_safe_box(unique)) {
    problem = "unsafe mailbox or file name: " + box;
    return false;
  }
  std::string box_path = mail_dir + "/" + box;
  if (!make_mail_root(mail_dir, problem) || !make_maildir(box_path, problem)) return false;
  std::string temporary = box_path + "/tmp/" + unique;
  if (!write_message(temporary, message, problem)) return false;
  if (interrupted() || rename(temporary.c_str(), (box_path + "/new/" + unique).c_str()) != 0) {
    unlink(temporary.c_str());
    problem = interrupted() ? "interrupted" : "cannot move the message into " + box_path + "/new";
    return false;
  }
  sync_directory(box_path + "/new");
  return true;
}

}  // namespace adapters
