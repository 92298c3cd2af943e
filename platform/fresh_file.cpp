/*
 * Unlinks only regular, non-empty, owner-writable files; lstat makes symlinks stay, whatever they
 * point to.
 */
#include "platform/fresh_file.hpp"

#include <sys/stat.h>
#include <unistd.h>

void discard_old_contents(const std::string& host_path) {
  struct stat info;
  if (lstat(host_path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
      (info.st_mode & S_IWUSR)) {
    unlink(host_path.c_str());
  }
}
