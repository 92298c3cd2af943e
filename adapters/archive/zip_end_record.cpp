#include "adapters/archive/zip_end_record.hpp"

#include <algorithm>
#include <string>

namespace adapters {

namespace {

constexpr uint64_t LOCATOR_SIZE = 20;
constexpr uint64_t ZIP64_RECORD_SIZE = 56;  // without its extensible data
constexpr uint16_t MARKED_16 = 0xFFFF;
constexpr uint32_t MARKED_32 = 0xFFFFFFFFu;

struct Zip64End {
  uint64_t at = 0;
  uint32_t disk = 0;
  uint32_t directory_disk = 0;
  uint64_t entries = 0;
  uint64_t size = 0;
  uint64_t offset = 0;
};

// The ZIP64 end record at candidate, when it is one and ends where the locator starts.
bool read_zip64_record(const ArchiveFile& file, uint64_t candidate, uint64_t locator_at, Zip64End& end) {
  std::string bytes;
  if (candidate > locator_at || locator_at - candidate < ZIP64_RECORD_SIZE) return false;
  if (!read_bytes(file, candidate, static_cast<size_t>(ZIP64_RECORD_SIZE), bytes)) return false;
  if (bytes.compare(0, 4, "PK\x06\x06") != 0 || le64(bytes, 4) != locator_at - candidate - 12) return false;
  end = {candidate, le32(bytes, 16), le32(bytes, 20), le64(bytes, 32), le64(bytes, 40), le64(bytes, 48)};
  return true;
}

// The ZIP64 end record the locator before the end record points to; a self-extractor's
// program moves it, so it is also looked for just before the locator.
bool find_zip64_record(const ArchiveFile& file, const ZipEndRecord& record, Zip64End& end, bool& located,
                       bool& split) {
  located = false;
  if (record.offset < LOCATOR_SIZE) return false;
  uint64_t locator_at = record.offset - LOCATOR_SIZE;
  std::string locator;
  if (!read_bytes(file, locator_at, static_cast<size_t>(LOCATOR_SIZE), locator) ||
      locator.compare(0, 4, "PK\x06\x07") != 0) {
    return false;
  }
  located = true;
  split = le32(locator, 4) != 0 || le32(locator, 16) > 1;
  if (read_zip64_record(file, le64(locator, 8), locator_at, end)) return true;
  return locator_at >= ZIP64_RECORD_SIZE && read_zip64_record(file, locator_at - ZIP64_RECORD_SIZE, locator_at, end);
}

// The ZIP64 value where the end record's field is marked; a different value where it is not
// means the two records describe two directories.
bool settle(uint64_t stored, uint64_t marked, uint64_t wide, uint64_t& value) {
  value = stored == marked ? wide : stored;
  return value == wide;
}

}  // namespace

bool find_zip_end_record(const ArchiveFile& file, ZipEndRecord& record) {
  if (file.size < ZIP_END_RECORD_SIZE) return false;
  uint64_t span = std::min<uint64_t>(file.size, ZIP_END_SEARCH);
  std::string tail;
  if (!read_bytes(file, file.size - span, static_cast<size_t>(span), tail)) return false;
  for (size_t at = tail.size() - ZIP_END_RECORD_SIZE + 1; at-- > 0;) {
    if (tail.compare(at, 4, "PK\x05\x06") != 0) continue;
    uint64_t comment_end = at + ZIP_END_RECORD_SIZE + le16(tail, at + 20);
    if (comment_end > tail.size()) continue;
    record.offset = file.size - span + at;
    record.disk = le16(tail, at + 4);
    record.directory_disk = le16(tail, at + 6);
    record.entries = le16(tail, at + 10);
    record.directory_size = le32(tail, at + 12);
    record.directory_offset = le32(tail, at + 16);
    record.comment_length = le16(tail, at + 20);
    record.padding = tail.size() - comment_end;
    return true;
  }
  return false;
}

bool locate_zip_directory(const ArchiveFile& file, const ZipEndRecord& record, ZipDirectory& directory,
                          std::string& why) {
  directory = {record.entries, record.directory_size, record.directory_offset, record.offset, false};
  directory.split = record.disk != 0 || record.directory_disk != 0;
  bool marked = record.entries == MARKED_16 || record.directory_size == MARKED_32 ||
                record.directory_offset == MARKED_32;
  Zip64End wide;
  bool located = false, locator_split = false;
  if (!find_zip64_record(file, record, wide, located, locator_split)) {
    if (!marked || !located) return true;  // 65,535 members, say, need no ZIP64 record
    why = "the ZIP64 end record is missing";
    return false;
  }
  directory.split = directory.split || locator_split || wide.disk != 0 || wide.directory_disk != 0;
  directory.end = wide.at;
  bool agree = settle(record.entries, MARKED_16, wide.entries, directory.entries) &&
               settle(record.directory_size, MARKED_32, wide.size, directory.size) &&
               settle(record.directory_offset, MARKED_32, wide.offset, directory.offset);
  if (!agree) why = "the ZIP64 end record disagrees with the end record";
  return agree;
}

}  // namespace adapters
