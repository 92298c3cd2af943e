#include "velcheck/private_upload.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/control_escape.hpp"

namespace {

constexpr const char* PRIVATE_TEMPLATE = ".velcheck-XXXXXX";

bool is_regular_file(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

std::string make_private_dir(const std::string& parent) {
  std::string path = parent + "/" + PRIVATE_TEMPLATE;
  if (mkdtemp(path.data()) == nullptr) return "";
  return path;
}

std::string only_file_in(const std::string& dir) {
  DIR* listing = opendir(dir.c_str());
  if (listing == nullptr) return "";
  std::string found;
  int count = 0;
  while (dirent* entry = readdir(listing)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    ++count;
    if (is_regular_file(dir + "/" + name)) found = name;
  }
  closedir(listing);
  return count == 1 ? found : "";
}

bool move_without_replacing(const std::string& from, const std::string& to, std::string& problem) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // A file system without the flag: look first, as closely as it allows.
  struct stat info;
  if (errno == EINVAL && lstat(to.c_str(), &info) != 0 && errno == ENOENT) {
    if (rename(from.c_str(), to.c_str()) == 0) return true;
  } else if (errno == EINVAL) {
    errno = EEXIST;
  }
  problem = "cannot move " + escape_controls(from) + " to " + escape_controls(to) + ": " + std::strerror(errno);
  return false;
}
