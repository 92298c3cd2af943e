#include "platform/durable_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "platform/dos_path.hpp"

namespace {

// The directory a host path lies in, "." for a bare name.
std::string host_parent(const std::string& host) {
  size_t slash = host.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : host.substr(0, slash);
}

bool sync_path(const std::string& host, int flags) {
  int fd = open(host.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = fsync(fd) == 0;
  return close(fd) == 0 && ok;
}

bool write_all(int fd, const std::string& bytes) {
  for (size_t done = 0; done < bytes.size();) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool write_synced(const std::string& host, const std::string& bytes) {
  int fd = open(host.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = write_all(fd, bytes) && fsync(fd) == 0;
  return close(fd) == 0 && ok;
}

}  // namespace

bool sync_file(const std::string& dos_path) {
  std::string host = host_path(dos_path);
  return sync_path(host, O_RDONLY | O_NOFOLLOW) && sync_path(host_parent(host), O_RDONLY | O_DIRECTORY);
}

bool replace_file_durably(const std::string& dos_path, const std::string& bytes) {
  std::string host = host_path(dos_path);
  std::string temporary = host + ".new";
  if (!write_synced(temporary, bytes) || std::rename(temporary.c_str(), host.c_str()) != 0) {
    unlink(temporary.c_str());
    return false;
  }
  return sync_path(host_parent(host), O_RDONLY | O_DIRECTORY);
}
