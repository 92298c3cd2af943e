#include "adapters/archive/archive_file.hpp"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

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
  file.ahead.clear();
  file.ahead_wanted = 0;
}

namespace {

constexpr size_t LEAST_AHEAD = 512;
constexpr size_t FIRST_AHEAD = 4096;
constexpr size_t MOST_AHEAD = 64 * 1024;

bool read_exactly(int fd, uint64_t offset, size_t length, std::string& bytes) {
  bytes.assign(length, '\0');
  size_t done = 0;
  while (done < length) {
    ssize_t got = pread(fd, bytes.data() + done, length - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += static_cast<size_t>(got);
  }
  return true;
}

bool in_window(const ArchiveFile& file, uint64_t offset, size_t length) {
  return offset >= file.ahead_start && offset - file.ahead_start <= file.ahead.size() &&
         length <= file.ahead.size() - (offset - file.ahead_start);
}

// The next window is twice as long when the last served further reads, half as long when
// it served none.
size_t next_window(const ArchiveFile& file) {
  if (file.ahead_wanted == 0) return FIRST_AHEAD;
  if (file.ahead_served > 0) return std::min(file.ahead_wanted * 2, MOST_AHEAD);
  return std::max(file.ahead_wanted / 2, LEAST_AHEAD);
}

}  // namespace

bool read_bytes(const ArchiveFile& file, uint64_t offset, size_t length, std::string& bytes) {
  if (offset > file.size || length > file.size - offset) return false;
  if (!file.ahead.empty() && in_window(file, offset, length)) {
    bytes.assign(file.ahead, static_cast<size_t>(offset - file.ahead_start), length);
    ++file.ahead_served;
    return true;
  }
  if (length > MOST_AHEAD / 2) return read_exactly(file.fd, offset, length, bytes);
  file.ahead_wanted = next_window(file);
  size_t window = static_cast<size_t>(std::min<uint64_t>(std::max(length, file.ahead_wanted), file.size - offset));
  file.ahead_served = 0;
  if (!read_exactly(file.fd, offset, window, file.ahead)) {
    file.ahead.clear();
    return read_exactly(file.fd, offset, length, bytes);
  }
  file.ahead_start = offset;
  bytes.assign(file.ahead, 0, length);
  return true;
}

uint8_t byte_at(const std::string& bytes, size_t offset) { return static_cast<uint8_t>(bytes[offset]); }

uint16_t le16(const std::string& bytes, size_t offset) {
  return static_cast<uint16_t>(byte_at(bytes, offset) | (byte_at(bytes, offset + 1) << 8));
}

uint32_t le32(const std::string& bytes, size_t offset) {
  return static_cast<uint32_t>(le16(bytes, offset)) | (static_cast<uint32_t>(le16(bytes, offset + 2)) << 16);
}

uint64_t le64(const std::string& bytes, size_t offset) {
  return static_cast<uint64_t>(le32(bytes, offset)) | (static_cast<uint64_t>(le32(bytes, offset + 4)) << 32);
}

}  // namespace adapters
