#include "adapters/archive/write_room.hpp"

#include <errno.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <string>

namespace adapters {

namespace {

const int HOST_WRITE_ERRORS[] = {ENOSPC, EDQUOT, EFBIG, EIO, EROFS};

// The bytes a write of ours may still take there: root may use the reserved blocks.
bool room_reported(const std::string& dir, uint64_t bytes) {
  struct statvfs info;
  if (statvfs(dir.c_str(), &info) != 0) return true;  // not told: the probe write decides
  uint64_t blocks = geteuid() == 0 ? info.f_bfree : info.f_bavail;
  return blocks >= (bytes + info.f_frsize - 1) / std::max<uint64_t>(info.f_frsize, 1);
}

// Reserving past our own file size limit would stop this process: the probe stays under it.
uint64_t under_own_limit(uint64_t bytes) {
  struct rlimit limit;
  if (getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return bytes;
  return std::min<uint64_t>(bytes, limit.rlim_cur);
}

// A fresh file in dir for the probe: unnamed where the file system allows, else under a
// new name (removed at once by the caller).
int open_probe(const std::string& dir, std::string& named) {
  int fd = open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
  for (int attempt = 0; attempt < 100; ++attempt) {
    named = dir + "/.room-probe-" + std::to_string(getpid()) + "-" + std::to_string(attempt);
    fd = open(named.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

bool is_host_write_error(int error) {
  return std::find(std::begin(HOST_WRITE_ERRORS), std::end(HOST_WRITE_ERRORS), error) != std::end(HOST_WRITE_ERRORS);
}

int probe_write(const std::string& dir, uint64_t bytes) {
  if (!room_reported(dir, bytes)) return ENOSPC;
  std::string named;
  int fd = open_probe(dir, named);
  if (fd < 0) return errno;
  uint64_t size = under_own_limit(bytes);
  int error = size == 0 ? 0 : posix_fallocate(fd, 0, static_cast<off_t>(size));
  if (close(fd) != 0 && error == 0) error = errno;
  if (!named.empty()) unlink(named.c_str());
  return error;
}

bool host_cannot_write(const std::string& dir, uint64_t missing, const ProbeWrite& probe) {
  return is_host_write_error(probe(dir, std::max(missing, PROBE_LEAST_BYTES)));
}

}  // namespace adapters
