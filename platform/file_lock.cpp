#include "platform/file_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

int lock_file_open(const std::string& host_path) {
  for (;;) {
    int fd = open(host_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd >= 0 || errno != EINTR) return fd < 0 ? NO_LOCK_FILE : fd;
  }
}

LockAttempt lock_file_try(int fd) {
  for (;;) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return LockAttempt::TAKEN;
    if (errno == EWOULDBLOCK) return LockAttempt::BUSY;
    if (errno != EINTR) return LockAttempt::FAILED;
  }
}

void lock_file_close(int fd) {
  if (fd >= 0) close(fd);
}
