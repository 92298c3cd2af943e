#include "platform/file_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

std::string g_open_error;  // set by lock_file_open when it fails

}  // namespace

int lock_file_open(const std::string& host_path) {
  for (;;) {
    int fd = open(host_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd >= 0) return fd;
    if (errno == EINTR) continue;
    g_open_error = std::strerror(errno);
    return NO_LOCK_FILE;
  }
}

std::string lock_file_error() { return g_open_error; }

LockAttempt lock_file_try(int fd) {
  for (;;) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return LockAttempt::TAKEN;
    if (errno == EWOULDBLOCK) return LockAttempt::BUSY;
    if (errno != EINTR) return LockAttempt::FAILED;
  }
}

LockAttempt lock_file_wait(int fd) {
  for (;;) {
    if (flock(fd, LOCK_EX) == 0) return LockAttempt::TAKEN;
    if (errno != EINTR) return LockAttempt::FAILED;
  }
}

void lock_file_unlock(int fd) {
  if (fd >= 0) flock(fd, LOCK_UN);
}

void lock_file_close(int fd) {
  if (fd >= 0) close(fd);
}
