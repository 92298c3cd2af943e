#include "platform/durable_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include "platform/dos_path.hpp"
#include "platform/temporary_beside.hpp"
#include "platform/write_all.hpp"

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

}  // namespace

bool sync_file(const std::string& dos_path) {
  std::string host = host_path(dos_path);
  return sync_path(host, O_RDONLY | O_NOFOLLOW) && sync_path(host_parent(host), O_RDONLY | O_DIRECTORY);
}

// The file itself is replaced, a link in its place included: nothing is written through it.
bool replace_file_durably(const std::string& dos_path, const std::string& bytes) {
  TemporaryBeside file;
  if (!open_temporary_beside(host_path(dos_path), BesideMode::PRIVATE, file)) return false;
  if (!write_all(file.fd, bytes)) {
    discard_temporary_beside(file);
    return false;
  }
  return finish_temporary_beside(file, {}) == BesideEnd::DONE;
}
