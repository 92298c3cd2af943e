#include "platform/temporary_beside.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "platform/own_temporaries.hpp"

namespace {

void give_mode(int fd, const std::string& target, BesideMode mode) {
  if (mode == BesideMode::PRIVATE) return;  // as mkostemp made it
  if (mode == BesideMode::USUAL) {
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    return;
  }
  struct stat info;
  if (stat(target.c_str(), &info) == 0) fchmod(fd, info.st_mode & 07777);
}

std::string directory_of(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

// The rename is durable only once the directory's entry is on the disk too.
bool sync_directory(const std::string& dir) {
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool synced = fsync(fd) == 0;
  return close(fd) == 0 && synced;
}

}  // namespace

bool open_temporary_beside(const std::string& target, BesideMode mode, TemporaryBeside& file) {
  file.target = target;
  file.temporary = own_temporary_template(target);
  file.fd = mkostemp(file.temporary.data(), O_CLOEXEC);
  if (file.fd < 0) return false;
  give_mode(file.fd, target, mode);
  return true;
}

BesideEnd finish_temporary_beside(TemporaryBeside& file, const BesideCalledOff& called_off, BesideDirectory directory) {
  bool synced = fsync(file.fd) == 0;
  bool closed = close(file.fd) == 0;
  file.fd = -1;
  BesideEnd end = BesideEnd::DONE;
  if (!synced || !closed) {
    end = BesideEnd::WRITE_FAILED;
  } else if (called_off && called_off()) {
    end = BesideEnd::CALLED_OFF;
  } else if (rename(file.temporary.c_str(), file.target.c_str()) != 0) {
    end = BesideEnd::RENAME_FAILED;
  }
  if (end != BesideEnd::DONE) {
    unlink(file.temporary.c_str());
    return end;
  }
  if (directory == BesideDirectory::LEFT_TO_THE_JOURNAL) return BesideEnd::DONE;
  return sync_directory(directory_of(file.target)) ? BesideEnd::DONE : BesideEnd::DIRECTORY_NOT_SYNCED;
}

void discard_temporary_beside(TemporaryBeside& file) {
  if (file.fd >= 0) close(file.fd);
  file.fd = -1;
  unlink(file.temporary.c_str());
}
