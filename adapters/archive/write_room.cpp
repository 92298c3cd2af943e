#include "adapters/archive/write_room.hpp"

#include <errno.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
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

// Reserves the bytes in the file: at once where the file system allocates without
// writing; elsewhere by writing at most WRITTEN_PROBE_BYTES of them (statvfs has vouched
// for the rest), so that a probe never costs the time of writing gigabytes.
constexpr uint64_t WRITTEN_PROBE_BYTES = 1u << 20;

int write_zeros(int fd, uint64_t bytes) {
  static const char ZEROS[64 * 1024] = {};
  for (uint64_t done = 0; done < bytes;) {
    size_t chunk = static_cast<size_t>(std::min<uint64_t>(sizeof ZEROS, bytes - done));
    ssize_t wrote = write(fd, ZEROS, chunk);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return wrote < 0 ? errno : ENOSPC;
    done += static_cast<uint64_t>(wrote);
  }
  return fsync(fd) == 0 ? 0 : errno;  // a file system that allocates late says so here
}

int reserve(int fd, uint64_t bytes) {
  if (bytes == 0) return 0;
  if (fallocate(fd, 0, 0, static_cast<off_t>(std::min<uint64_t>(bytes, INT64_MAX))) == 0) return 0;
  if (errno != EOPNOTSUPP && errno != ENOSYS) return errno;
  return write_zeros(fd, std::min(bytes, WRITTEN_PROBE_BYTES));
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
  int error = reserve(fd, under_own_limit(bytes));
  if (close(fd) != 0 && error == 0) error = errno;
  if (!named.empty()) unlink(named.c_str());
  return error;
}

bool host_cannot_write(const std::string& dir, uint64_t missing, const ProbeWrite& probe) {
  return is_host_write_error(probe(dir, std::max(missing, PROBE_LEAST_BYTES)));
}

}  // namespace adapters
