/*
 * Reads the archive's tail once and scans it backwards in memory for the end record, filling
 * record only on a match.
 */
#include "adapters/archive/zip_end_record.hpp"

#include <algorithm>
#include <string>

namespace adapters {

bool find_zip_end_record(const ArchiveFile& file, ZipEndRecord& record) {
  if (file.size < ZIP_END_RECORD_SIZE) return false;
  uint64_t span = std::min<uint64_t>(file.size, ZIP_END_SEARCH);
  std::string tail;
  if (!read_bytes(file, file.size - span, static_cast<size_t>(span), tail)) return false;
  // Starts at the last place where 22 bytes fit, so the fixed fields read below lie inside tail.
  for (size_t at = tail.size() - ZIP_END_RECORD_SIZE + 1; at-- > 0;) {
    if (tail.compare(at, 4, "PK\x05\x06") != 0) continue;
    uint64_t comment_end = at + ZIP_END_RECORD_SIZE + le16(tail, at + 20);
    // A comment running past the end marks a chance signature; the search goes on further back.
    if (comment_end > tail.size()) continue;
    record.offset = file.size - span + at;
    record.entries = le16(tail, at + 10);
    record.directory_size = le32(tail, at + 12);
    record.directory_offset = le32(tail, at + 16);
    record.comment_length = le16(tail, at + 20);
    record.padding = tail.size() - comment_end;
    return true;
  }
  return false;
}

}  // namespace adapters
