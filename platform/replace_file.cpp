#include "platform/replace_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/own_temporaries.hpp"
#include "platform/write_all.hpp"

namespace {

struct Beside {
  std::string target;     // the file rewritten, every link followed
  std::string temporary;  // the fresh file beside it, once made
  std::string dir;        // the directory of both
};

// The file a path names once every link is followed; the path itself when it does not
// exist yet, and "" for a link that points nowhere.
std::string real_file(const std::string& host_path) {
  char buffer[PATH_MAX];
  if (realpath(host_path.c_str(), buffer) != nullptr) return buffer;
  struct stat info;
  if (lstat(host_path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) return "";
  return host_path;
}

// Makes the fresh file; its descriptor, or -1.
int make_beside(const std::string& host_path, Beside& beside) {
  beside.target = real_file(host_path);
  if (beside.target.empty()) return -1;
  size_t slash = beside.target.rfind('/');
  beside.dir = slash == std::string::npos ? "." : beside.target.substr(0, slash + 1);
  beside.temporary = own_temporary_template(beside.target);
  return mkstemp(beside.temporary.data());
}

bool write_temporary(int fd, const std::string& target, const std::string& bytes) {
  struct stat info;
  if (stat(target.c_str(), &info) == 0) fchmod(fd, info.st_mode & 07777);
  bool written = write_all(fd, bytes) && fsync(fd) == 0;
  return close(fd) == 0 && written;
}

// The rename is durable only once the directory's entry is on the disk too.
void sync_directory(const std::string& dir) {
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

bool replace_file(const std::string& host_path, const std::string& bytes, std::string& problem,
                  const ReplaceCalledOff& called_off) {
  Beside beside;
  int fd = make_beside(host_path, beside);
  if (fd < 0) {
    problem = "cannot write beside " + (beside.target.empty() ? host_path : beside.target);
    return false;
  }
  bool written = write_temporary(fd, beside.target, bytes);
  bool off = called_off && called_off();
  if (!written || off || rename(beside.temporary.c_str(), beside.target.c_str()) != 0) {
    unlink(beside.temporary.c_str());
    problem = off ? "interrupted" : "cannot rewrite " + beside.target;
    return false;
  }
  sync_directory(beside.dir);
  return true;
}

bool can_replace_file(const std::string& host_path) {
  Beside beside;
  int fd = make_beside(host_path, beside);
  if (fd < 0) return false;
  close(fd);
  unlink(beside.temporary.c_str());
  return true;
}
