#include "adapters/archive/archive_file.hpp"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace adapters {

bool open_archive_file(const std::string& host_path, ArchiveFile& file) {
  file.fd = open(host_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file.fd < 0) return false;
  struct stat info;
  if (fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close_archive_file(file);
    return false;
  }
  file.size = static_cast<uint64_t>(info.st_size);
  return true;
}

void close_archive_file(ArchiveFile& file) {
  if (file.fd >= 0) close(file.fd);
  file.fd = -1;
}

bool read_bytes(const ArchiveFile& file, uint64_t offset, size_t length, std::string& bytes) {
  if (offset > file.size || length > file.size - offset) return false;
  bytes.assign(length, '\0');
  size_t done = 0;
  while (done < length) {
    ssize_t got = pread(file.fd, bytes.data() + done, length - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += static_cast<size_t>(got);
  }
  return true;
}

uint8_t byte_at(const std::string& bytes, size_t offset) { return static_cast<uint8_t>(bytes[offset]); }

uint16_t le16(const std::string& bytes, size_t offset) {
  return static_cast<uint16_t>(byte_at(bytes, offset) | (byte_at(bytes, offset + 1) << 8));
}

uint32_t le32(const std::string& bytes, size_t offset) {
  return static_cast<uint32_t>(le16(bytes, offset)) | (static_cast<uint32_t>(le16(bytes, offset + 2)) << 16);
}

}  // namespace adapters
