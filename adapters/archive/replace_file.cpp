#include "adapters/archive/replace_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "adapters/common/host_tool.hpp"
#include "adapters/common/write_all.hpp"

namespace adapters {

namespace {

// The file a path names once every link is followed; the path itself when that fails.
std::string real_file(const std::string& host_path) {
  char buffer[PATH_MAX];
  return realpath(host_path.c_str(), buffer) != nullptr ? std::string(buffer) : host_path;
}

bool write_temporary(int fd, const std::string& target, const std::string& bytes) {
  struct stat info;
  if (stat(target.c_str(), &info) == 0) fchmod(fd, info.st_mode & 07777);
  bool written = write_all(fd, bytes) && fsync(fd) == 0;
  return close(fd) == 0 && written;
}

}  // namespace

bool replace_file(const std::string& host_path, const std::string& bytes, std::string& problem) {
  std::string target = real_file(host_path);
  size_t slash = target.rfind('/');
  std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string temporary = dir + "." + name + "-XXXXXX";
  int fd = mkstemp(temporary.data());
  if (fd < 0) {
    problem = "cannot write beside " + target;
    return false;
  }
  bool written = write_temporary(fd, target, bytes);
  if (!written || interrupted() || rename(temporary.c_str(), target.c_str()) != 0) {
    unlink(temporary.c_str());
    problem = interrupted() ? "interrupted" : "cannot rewrite " + target;
    return false;
  }
  return true;
}

}  // namespace adapters
