/*
 * Copies a byte range between two descriptors, asking the kernel first and turning to pread and
 * write when it refuses. Both ways take the input offset explicitly and write at out's current
 * position, so the second can carry on where the first stopped. A failure can leave part of the
 * range written.
 */
#include "adapters/archive/copy_range.hpp"

#include <errno.h>
#include <unistd.h>

#include <memory>

namespace adapters {

namespace {

constexpr size_t KERNEL_STEP = 1 << 30;
constexpr size_t BUFFER_SIZE = 1 << 20;

// Errors that say only that the kernel cannot copy between these two files.
bool kernel_cannot(int error) {
  return error == EXDEV || error == ENOSYS || error == EINVAL || error == EOPNOTSUPP || error == EBADF;
}

bool write_whole(int out, const char* bytes, size_t length) {
  while (length > 0) {
    ssize_t done = write(out, bytes, length);
    if (done < 0 && errno == EINTR) continue;
    // A write of no bytes counts as failure, since retrying it could loop forever.
    if (done <= 0) return false;
    bytes += done;
    length -= static_cast<size_t>(done);
  }
  return true;
}

bool copy_through_buffer(int in, uint64_t offset, uint64_t length, int out) {
  // Left uninitialised: every byte written out was read in first.
  std::unique_ptr<char[]> buffer(new char[BUFFER_SIZE]);
  while (length > 0) {
    size_t want = length < BUFFER_SIZE ? static_cast<size_t>(length) : BUFFER_SIZE;
    ssize_t got = pread(in, buffer.get(), want, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0 || !write_whole(out, buffer.get(), static_cast<size_t>(got))) return false;
    offset += static_cast<uint64_t>(got);
    length -= static_cast<uint64_t>(got);
  }
  return true;
}

}  // namespace

bool copy_range(int in, uint64_t offset, uint64_t length, int out) {
  off_t from = static_cast<off_t>(offset);
  while (length > 0) {
    size_t want = length < KERNEL_STEP ? static_cast<size_t>(length) : KERNEL_STEP;
    ssize_t done = copy_file_range(in, &from, out, nullptr, want, 0);
    if (done < 0 && errno == EINTR) continue;
    // from and length already reflect what the kernel copied: if 1 GiB of 3 GiB went through, the
    // buffer takes the other 2 GiB from offset + 1 GiB.
    if (done < 0 && kernel_cannot(errno)) return copy_through_buffer(in, static_cast<uint64_t>(from), length, out);
    // Zero means in ended before the range did.
    if (done <= 0) return false;
    length -= static_cast<uint64_t>(done);
  }
  return true;
}

}  // namespace adapters
