#include "adapters/archive/output_file.hpp"

#include <unistd.h>

#include <cerrno>

#include "platform/write_all.hpp"

namespace adapters {

namespace {

constexpr size_t BUFFER_LIMIT = 256 * 1024;

}  // namespace

bool output_write(OutputFile& file, const char* data, size_t length) {
  file.buffer.append(data, length);
  file.size += length;
  return file.buffer.size() < BUFFER_LIMIT || output_flush(file);
}

bool output_flush(OutputFile& file) {
  bool written = write_all(file.fd, file.buffer);
  file.buffer.clear();
  return written;
}

bool output_patch(OutputFile& file, uint64_t at, const std::string& bytes) {
  if (!output_flush(file)) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t count = pwrite(file.fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(at + done));
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    done += static_cast<size_t>(count);
  }
  return true;
}

bool output_cut(OutputFile& file, uint64_t at) {
  if (!output_flush(file)) return false;
  if (ftruncate(file.fd, static_cast<off_t>(at)) != 0) return false;
  if (lseek(file.fd, static_cast<off_t>(at), SEEK_SET) < 0) return false;
  file.size = at;
  return true;
}

}  // namespace adapters
