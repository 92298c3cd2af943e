/*
 * Walks a disk image block by block: a header, an optional comment block, then tracks of sectors
 * up to an end mark. Both entry points lead to check_td0_bytes, which checks the header, expands
 * packed records if need be and hands the result to check_records. A Cursor passes through the
 * nested checks; they test the remaining length before reading, move it past what they accepted
 * and leave the reason for a failure in problem. The first failure ends the walk.
 */
#include "adapters/archive/td0_check.hpp"

#include <cstdint>

#include "adapters/archive/archive_file.hpp"
#include "adapters/archive/crc.hpp"
#include "adapters/archive/teledisk_lzhuf.hpp"
#include "adapters/common/dos_files.hpp"

namespace adapters {

namespace {

constexpr size_t HEADER_SIZE = 12;
constexpr size_t COMMENT_HEADER_SIZE = 10;
constexpr size_t TRACK_HEADER_SIZE = 4;
constexpr size_t SECTOR_HEADER_SIZE = 6;
constexpr uint8_t END_OF_IMAGE = 0xFF;
constexpr uint8_t COMMENT_PRESENT = 0x80;
constexpr uint8_t NO_DATA_FLAGS = 0x30;  // sector not allocated, or no data field
constexpr uint8_t LARGEST_SIZE_CODE = 6;  // 8192-byte sectors
constexpr size_t MAX_IMAGE_BYTES = 64u << 20;

// Plain, not enum class: these are the sector encoding byte's own values, compared with it.
enum Encoding { RAW = 0, REPEATED_PAIR = 1, RUN_LENGTH = 2 };

// at must never pass bytes.size(): has() subtracts the two unsigned values, and the difference
// would wrap to a huge one.
struct Cursor {
  const std::string& bytes;
  size_t at;
  std::string& problem;
};

// Returns false so that a check can return the call itself. The cursor has not yet moved past the
// failing block, so the offset is that block's start.
bool fail(Cursor& cursor, const std::string& why) {
  cursor.problem = why + " at offset " + std::to_string(cursor.at);
  return false;
}

uint16_t crc_of(const std::string& bytes, size_t from, size_t length) {
  return crc16_teledisk(reinterpret_cast<const uint8_t*>(bytes.data()) + from, length);
}

bool has(const Cursor& cursor, size_t length) { return length <= cursor.bytes.size() - cursor.at; }

// Runs of a pattern of 2^n bytes ("n count pattern"), or literal runs ("0 count bytes").
bool expand_runs(const std::string& data, size_t size, std::string& sector) {
  size_t at = 0;
  while (sector.size() < size) {
    if (at + 2 > data.size()) return false;
    size_t kind = static_cast<uint8_t>(data[at]);
    size_t count = static_cast<uint8_t>(data[at + 1]);
    at += 2;
    // Kinds 1 to 7 give patterns of 2 to 128 bytes; a larger kind gets length 0 and is refused
    // below, as is an empty literal run. The bytes 01 03 AB CD expand to AB CD three times, 6
    // bytes.
    size_t length = kind == 0 ? count : (kind < 8 ? size_t{1} << kind : 0);
    if (length == 0 || at + length > data.size()) return false;
    std::string piece = data.substr(at, length);
    at += length;
    for (size_t i = 0; i < (kind == 0 ? 1 : count); ++i) sector += piece;
    // Checked after each run, so a damaged count overshoots by one run at most.
    if (sector.size() > size) return false;
  }
  // Packed bytes left over once the sector is full also count as damage.
  return at == data.size();
}

bool decode_sector(uint8_t encoding, const std::string& data, size_t size, std::string& sector) {
  if (encoding == RAW) {
    sector = data;
    return sector.size() == size;
  }
  if (encoding == REPEATED_PAIR) {
    if (data.size() != 4) return false;
    size_t count = le16(data, 0);
    // The bound stops a damaged count early yet lets the result grow past size, so that the
    // comparison below fails: for 512 bytes a count of 256 fits, while 65535 stops at 514.
    for (size_t i = 0; i < count && sector.size() < size + 2; ++i) sector += data.substr(2, 2);
    return sector.size() == size;
  }
  return encoding == RUN_LENGTH && expand_runs(data, size, sector);
}

bool check_sector_data(Cursor& cursor, uint8_t size_code, uint8_t crc) {
  if (size_code > LARGEST_SIZE_CODE) return fail(cursor, "bad sector size");
  if (!has(cursor, 3)) return fail(cursor, "truncated sector data");
  // The length counts the encoding byte but not its own two bytes: a raw 512-byte sector stores
  // 513 and takes 515 bytes in all.
  size_t length = le16(cursor.bytes, cursor.at);
  if (length < 1 || !has(cursor, 2 + length)) return fail(cursor, "truncated sector data");
  uint8_t encoding = static_cast<uint8_t>(cursor.bytes[cursor.at + 2]);
  std::string sector;
  if (!decode_sector(encoding, cursor.bytes.substr(cursor.at + 3, length - 1), size_t{128} << size_code, sector)) {
    return fail(cursor, "bad sector data");
  }
  // The CRC is taken over the expanded sector, not the stored bytes, so decoding has to come
  // first; only its low byte is stored.
  if ((crc_of(sector, 0, sector.size()) & 0xFF) != crc) return fail(cursor, "sector CRC error");
  cursor.at += 2 + length;
  return true;
}

bool check_sector(Cursor& cursor) {
  if (!has(cursor, SECTOR_HEADER_SIZE)) return fail(cursor, "truncated sector header");
  uint8_t size_code = static_cast<uint8_t>(cursor.bytes[cursor.at + 3]);
  uint8_t flags = static_cast<uint8_t>(cursor.bytes[cursor.at + 4]);
  uint8_t crc = static_cast<uint8_t>(cursor.bytes[cursor.at + 5]);
  cursor.at += SECTOR_HEADER_SIZE;
  // With either flag set no data block follows, and the next sector header starts right here.
  return (flags & NO_DATA_FLAGS) != 0 || check_sector_data(cursor, size_code, crc);
}

// One track; sets end at the end-of-image mark.
bool check_track(Cursor& cursor, bool& end) {
  if (!has(cursor, 1)) return fail(cursor, "image ends without its end mark");
  uint8_t sectors = static_cast<uint8_t>(cursor.bytes[cursor.at]);
  // Tested before the full track header is asked for, since the end mark may be the image's last
  // byte.
  if (sectors == END_OF_IMAGE) {
    end = true;
    return true;
  }
  if (!has(cursor, TRACK_HEADER_SIZE)) return fail(cursor, "truncated track header");
  if ((crc_of(cursor.bytes, cursor.at, 3) & 0xFF) != static_cast<uint8_t>(cursor.bytes[cursor.at + 3])) {
    return fail(cursor, "track header CRC error");
  }
  cursor.at += TRACK_HEADER_SIZE;
  for (int i = 0; i < sectors; ++i) {
    if (!check_sector(cursor)) return false;
  }
  return true;
}

bool check_comment(Cursor& cursor) {
  if (!has(cursor, COMMENT_HEADER_SIZE)) return fail(cursor, "truncated comment header");
  size_t length = le16(cursor.bytes, cursor.at + 2);
  if (!has(cursor, COMMENT_HEADER_SIZE + length)) return fail(cursor, "truncated comment");
  // The CRC covers all that follows its own two bytes: the other 8 header bytes and the text, so
  // 28 bytes for a text of 20.
  if (crc_of(cursor.bytes, cursor.at + 2, COMMENT_HEADER_SIZE - 2 + length) != le16(cursor.bytes, cursor.at)) {
    return fail(cursor, "comment CRC error");
  }
  cursor.at += COMMENT_HEADER_SIZE + length;
  return true;
}

bool check_header(Cursor& cursor, bool& compressed) {
  const std::string& bytes = cursor.bytes;
  if (bytes.size() < HEADER_SIZE) return fail(cursor, "shorter than a header");
  std::string signature = bytes.substr(0, 2);
  if (signature != "TD" && signature != "td") return fail(cursor, "no Teledisk signature");
  if (crc_of(bytes, 0, 10) != le16(bytes, 10)) return fail(cursor, "header CRC error");
  compressed = signature == "td";
  cursor.at = HEADER_SIZE;
  return true;
}

// The comment, the tracks and the end mark after a sound header.
ImageCheck check_records(const std::string& bytes, std::string& problem) {
  Cursor cursor = {bytes, HEADER_SIZE, problem};
  if ((static_cast<uint8_t>(bytes[7]) & COMMENT_PRESENT) && !check_comment(cursor)) return ImageCheck::DAMAGED;
  // Ends on any input: a track that passes moves the cursor by at least its 4-byte header, and
  // running out of bytes is a failure. Bytes after the end mark are not looked at.
  for (bool end = false; !end;) {
    if (!check_track(cursor, end)) return ImageCheck::DAMAGED;
  }
  return ImageCheck::SOUND;
}

}  // namespace

ImageCheck check_td0_bytes(const std::string& bytes, std::string& problem) {
  Cursor cursor = {bytes, 0, problem};
  bool compressed = false;
  if (!check_header(cursor, compressed)) return ImageCheck::DAMAGED;
  if (!compressed) return check_records(bytes, problem);
  // Advanced compression ("td"): the records follow the header packed; they are checked
  // as those of any image once expanded (offsets in messages are the expanded ones).
  std::string expanded;
  if (!expand_teledisk(bytes.substr(HEADER_SIZE), MAX_IMAGE_BYTES, expanded)) {
    problem = "expands to more than any disk image holds";
    return ImageCheck::DAMAGED;
  }
  // The header goes back in front because check_records reads the comment flag from byte 7 and
  // starts after the header.
  return check_records(bytes.substr(0, HEADER_SIZE) + expanded, problem);
}

ImageCheck check_td0_image(const std::string& host_path, std::string& problem) {
  ArchiveFile file;
  // Asked before opening, so that a missing file is told apart from one the host refuses to open.
  if (!is_host_file(host_path)) {
    problem = "cannot open " + host_path;
    return ImageCheck::UNREADABLE;
  }
  if (!open_archive_file(host_path, file)) {
    problem = "cannot open " + host_path + ": the image could not be checked on this system";
    return ImageCheck::NOT_READ;
  }
  // Refused before reading, which keeps the buffer below within 64 MiB.
  if (file.size > MAX_IMAGE_BYTES) {
    close_archive_file(file);
    problem = "larger than any disk image";
    return ImageCheck::DAMAGED;
  }
  std::string bytes;
  bool read = read_bytes(file, 0, static_cast<size_t>(file.size), bytes);
  close_archive_file(file);
  if (!read) {
    problem = "cannot read " + host_path + ": the image could not be checked on this system";
    return ImageCheck::NOT_READ;
  }
  return check_td0_bytes(bytes, problem);
}

}  // namespace adapters
