#include "adapters/archive/archive_slice.hpp"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>

#include "adapters/archive/archive_file.hpp"
#include "platform/write_all.hpp"

namespace adapters {

namespace {

constexpr uint64_t COPY_CHUNK = 1 << 16;

bool copy_range(const ArchiveFile& file, uint64_t from, int out) {
  for (uint64_t at = from; at < file.size; at += COPY_CHUNK) {
    std::string chunk;
    if (!read_bytes(file, at, static_cast<size_t>(std::min(COPY_CHUNK, file.size - at)), chunk)) return false;
    if (!write_all(out, chunk)) return false;
  }
  return true;
}

}  // namespace

bool copy_archive_from(const std::string& archive, uint64_t start, const std::string& dir, std::string& copy) {
  ArchiveFile file;
  if (!open_archive_file(archive, file)) return false;
  copy = dir + "/.archive-XXXXXX";
  int out = mkstemp(copy.data());
  bool copied = out >= 0 && copy_range(file, start, out);
  if (out >= 0) copied = close(out) == 0 && copied;
  close_archive_file(file);
  if (!copied && out >= 0) unlink(copy.c_str());
  return copied;
}

}  // namespace adapters
