// The members of a ZIP archive, from its central directory. A self-extractor's leading
// program is allowed for: the directory is found from the end record, not from offsets.
#include <algorithm>
#include <ctime>
#include <string_view>
#include <vector>

#include "adapters/archive/crc.hpp"
#include "adapters/archive/read_zip_headers.hpp"
#include "adapters/archive/zip_end_record.hpp"

namespace adapters {

namespace {

constexpr size_t CENTRAL_HEADER_SIZE = 46;
constexpr size_t LOCAL_HEADER_SIZE = 30;
constexpr size_t MAX_LINK_TARGET = 4096;
constexpr uint32_t UNIX_TYPE_MASK = 0170000;
constexpr uint32_t UNIX_LINK = 0120000;
constexpr uint32_t UNIX_DIRECTORY = 0040000;
constexpr uint32_t UNIX_REGULAR = 0100000;
constexpr int HOST_UNIX = 3;
constexpr uint32_t DOS_DIRECTORY = 0x10;
constexpr uint16_t FLAG_ENCRYPTED = 0x0001;
constexpr uint16_t FLAG_DATA_DESCRIPTOR = 0x0008;  // CRC and sizes follow the data instead
constexpr uint32_t ZIP64_SIZE_MARK = 0xFFFFFFFF;

constexpr uint16_t EXTRA_ZIP64 = 0x0001;
constexpr uint16_t EXTRA_UNICODE_PATH = 0x7075;
constexpr uint16_t EXTRA_UNIX_TIMES = 0x5455;  // flags, then the modification time first
constexpr uint16_t EXTRA_OLD_UNIX = 0x5855;    // access time, then modification time
constexpr uint8_t UNIX_TIMES_MODIFIED = 0x01;
constexpr uint8_t UNICODE_PATH_VERSION = 1;
constexpr uint16_t MARKED_16 = 0xFFFF;
constexpr uint32_t MARKED_32 = 0xFFFFFFFFu;
constexpr uint64_t MAX_GAP = 64 * 1024;

constexpr size_t LOCAL_WINDOW = 64 * 1024;
// Headers further apart than this are read on their own: copying the member data
// between them would cost more than one more read.
constexpr uint64_t LOCAL_GAP = 4 * 1024;

// Where one member's data lies, from its central entry and its local header.
struct Extent {
  uint64_t start = 0;  // the local header
  uint64_t compressed = 0;
  bool stored_link = false;  // a link whose target is its stored (uncompressed) data
  uint16_t method = 0;
  uint32_t crc = 0;
  size_t member = 0;         // its place in the list
  std::string stored_name;   // as the central entry stores it
};

// The local headers are read in batches, in the order they lie: one read covers the
// headers that follow each other closely within LOCAL_WINDOW bytes, so small members
// cost one read for many. Windows never overlap by more than one request, so no byte of the
// archive is read twice and memory stays within LOCAL_WINDOW plus one request.
struct LocalWindow {
  const ArchiveFile* file = nullptr;
  uint64_t start = 0;
  std::string bytes;
};

// The length bytes at offset, from the window or from a new one reaching as far as
// reach (the end of the last header worth reading along); nullptr past the file's end.
const char* window_bytes(LocalWindow& window, uint64_t offset, size_t length, uint64_t reach) {
  bool inside = offset >= window.start && offset - window.start + length <= window.bytes.size();
  if (!inside) {
    uint64_t end = std::max(reach, offset + length);
    end = std::min(end, window.file->size);
    if (offset > end || end - offset < length) return nullptr;
    if (!read_bytes(*window.file, offset, static_cast<size_t>(end - offset), window.bytes)) return nullptr;
    window.start = offset;
  }
  return window.bytes.data() + (offset - window.start);
}

// How far one window should reach from the header of extents[i]: to the end of the last
// of the headers after it, each within LOCAL_GAP of the one before, that start within
// LOCAL_WINDOW of it. last carries the scan on, so the whole pass stays linear.
uint64_t window_reach(const std::vector<Extent>& extents, size_t i, size_t& last) {
  last = std::max(last, i);
  while (last + 1 < extents.size() && extents[last + 1].start - extents[last].start <= LOCAL_GAP &&
         extents[last + 1].start - extents[i].start + LOCAL_HEADER_SIZE <= LOCAL_WINDOW) {
    ++last;
  }
  return extents[last].start + LOCAL_HEADER_SIZE;
}

uint16_t le16_at(const char* bytes) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[0]) | (static_cast<uint8_t>(bytes[1]) << 8));
}

// Every block of an extra field fits inside it (a tail too short for a block header aside).
bool extra_blocks_fit(const char* extra, size_t length) {
  size_t at = 0;
  while (at + 4 <= length) {
    size_t block = 4 + le16_at(extra + at + 2);
    if (block > length - at) return false;
    at += block;
  }
  return true;
}

// The fields of a local header that must agree with its central entry, so that readers
// trusting one or the other read the same member.
struct LocalFields {
  uint16_t flags;
  uint16_t method;
  uint32_t crc;
  uint32_t compressed;
  size_t name_length;
  size_t extra_length;
};

uint32_t le32_at(const char* bytes) {
  return static_cast<uint32_t>(le16_at(bytes)) | (static_cast<uint32_t>(le16_at(bytes + 2)) << 16);
}

LocalFields local_fields(const char* local) {
  return {le16_at(local + 6), le16_at(local + 8), le32_at(local + 14), le32_at(local + 18), le16_at(local + 26),
          le16_at(local + 28)};
}

// A local header that carries its CRC and compressed size must give the central entry's:
// unzip, 7-Zip and bsdtar call the member damaged otherwise.
bool local_check_fields_agree(const LocalFields& fields, const Extent& extent) {
  if (fields.flags & FLAG_DATA_DESCRIPTOR) return true;
  return fields.crc == extent.crc && (fields.compressed == ZIP64_SIZE_MARK || fields.compressed == extent.compressed);
}

// name_and_extra follows the fixed header (nullptr when it could not be read).
bool local_agrees(const LocalFields& fields, const char* name_and_extra, const Extent& extent) {
  return name_and_extra != nullptr && fields.method == extent.method && local_check_fields_agree(fields, extent) &&
         std::string_view(name_and_extra, fields.name_length) == extent.stored_name &&
         extra_blocks_fit(name_and_extra + fields.name_length, fields.extra_length);
}

HeaderResult damaged(MemberList& list, const std::string& why) {
  list.problem = why;
  return HeaderResult::DAMAGED;
}

struct UnixKind {
  uint32_t type;
  MemberKind kind;
};

const UnixKind UNIX_KINDS[] = {
    {0, MemberKind::FILE}, {UNIX_REGULAR, MemberKind::FILE}, {UNIX_DIRECTORY, MemberKind::DIRECTORY}, {UNIX_LINK, MemberKind::LINK}};

// Devices, pipes and sockets are other members: never unpacked as files.
MemberKind unix_kind(uint32_t mode) {
  for (const UnixKind& row : UNIX_KINDS) {
    if ((mode & UNIX_TYPE_MASK) == row.type) return row.kind;
  }
  return MemberKind::OTHER;
}

// A data descriptor (with or without its signature, with 32- or 64-bit sizes) may follow
// a member's data, and some writers leave bytes between members or before the central
// directory: a gap that no member's data claims is passed over, as every other reader
// passes it, up to MAX_GAP bytes.
bool allowed_gap(uint64_t gap) { return gap <= MAX_GAP; }

// Each member's local header, name, extra field and compressed data must end where the
// next member (or the central directory) starts: data running past its declared size
// or members overlapping fail, as they do for 7-Zip, bsdtar and Python's zipfile.
// An encrypted local header (its central entry aside) makes the member encrypted too.
// A stored link's target is read here, from the data after its local header, and every
// member learns where its packed data lies.
HeaderResult extents_fit(const ArchiveFile& file, std::vector<Extent>& extents, uint64_t directory_start,
                         MemberList& list, std::string& why) {
  std::sort(extents.begin(), extents.end(), [](const Extent& a, const Extent& b) { return a.start < b.start; });
  LocalWindow window;
  window.file = &file;
  size_t last = 0;
  for (size_t i = 0; i < extents.size(); ++i) {
    const Extent& extent = extents[i];
    const char* local = window_bytes(window, extent.start, LOCAL_HEADER_SIZE, window_reach(extents, i, last));
    if (local == nullptr || std::string_view(local, 4) != "PK\x03\x04") {
      why = "a member's local header is missing";
      return HeaderResult::DAMAGED;
    }
    if (le16_at(local + 6) & FLAG_ENCRYPTED) {
      why = list.members[extent.member].name;
      return HeaderResult::ENCRYPTED;
    }
    uint64_t data = extent.start + LOCAL_HEADER_SIZE + le16_at(local + 26) + le16_at(local + 28);
    uint64_t end = data + extent.compressed;
    uint64_t next = i + 1 < extents.size() ? extents[i + 1].start : directory_start;
    if (end > next || !allowed_gap(next - end)) {
      why = "member " + list.members[extent.member].name + ": its data does not match its declared compressed size";
      return HeaderResult::DAMAGED;
    }
    LocalFields fields = local_fields(local);  // the window may move below
    const char* name_and_extra = window_bytes(window, extent.start + LOCAL_HEADER_SIZE,
                                              fields.name_length + fields.extra_length, data);
    bool agrees = local_agrees(fields, name_and_extra, extent);
    list.members[extent.member].packed = {true, data, extent.compressed, extent.method, extent.crc, agrees};
    if (extent.stored_link) {
      size_t length = static_cast<size_t>(extent.compressed);
      if (const char* target = window_bytes(window, data, length, end)) {
        list.members[extent.member].link_target.assign(target, length);
      }
    }
  }
  return HeaderResult::OK;
}

MemberKind member_kind(const std::string& central, size_t at, const std::string& name) {
  uint32_t attributes = le32(central, at + 38);
  bool unix_host = byte_at(central, at + 5) == HOST_UNIX;
  MemberKind kind = unix_host ? unix_kind(attributes >> 16) : MemberKind::FILE;
  if (!name.empty() && name.back() == '/') return MemberKind::DIRECTORY;
  // The DOS directory attribute marks a directory even without a trailing '/'.
  if ((attributes & DOS_DIRECTORY) && (!unix_host || (attributes >> 16) == 0)) return MemberKind::DIRECTORY;
  return kind;
}

// The fields of a central entry that its ZIP64 extra field may widen.
struct WideFields {
  uint64_t size = 0;
  uint64_t compressed = 0;
  uint64_t offset = 0;
  uint32_t disk = 0;
};

// Takes the next eight (or four) bytes of a ZIP64 extra field for a marked field.
bool take_wide(const std::string& extra, size_t& at, size_t end, size_t width, uint64_t& value) {
  if (at + width > end) return false;
  value = width == 8 ? le64(extra, at) : le32(extra, at);
  at += width;
  return true;
}

// The marked fields from a ZIP64 extra field's data (extra[at, end)), in the order they
// are stored; false when one is missing.
bool read_zip64_extra(const std::string& extra, size_t at, size_t end, WideFields& fields, const WideFields& marks) {
  uint64_t disk = fields.disk;
  bool whole = (marks.size == 0 || take_wide(extra, at, end, 8, fields.size)) &&
               (marks.compressed == 0 || take_wide(extra, at, end, 8, fields.compressed)) &&
               (marks.offset == 0 || take_wide(extra, at, end, 8, fields.offset)) &&
               (marks.disk == 0 || take_wide(extra, at, end, 4, disk));
  fields.disk = static_cast<uint32_t>(disk);
  return whole;
}

// The Unicode path as unzip takes it: version 1, and the CRC-32 of the stored name, so
// that a path left over from before the name was changed is ignored.
void read_unicode_path(const std::string& central, size_t at, size_t end, std::string& name) {
  if (end - at < 5 || byte_at(central, at) != UNICODE_PATH_VERSION) return;
  uint32_t crc = crc32_zip(reinterpret_cast<const uint8_t*>(name.data()), name.size());
  if (le32(central, at + 1) == crc) name.assign(central, at + 5, end - at - 5);
}

// Reads a central entry's extra field: its ZIP64 fields where the fixed ones are marked,
// and the Unicode path in place of the stored name. False when a marked field has no ZIP64
// value.
bool read_central_extra(const std::string& central, size_t at, WideFields& fields, std::string& name) {
  WideFields marks = {fields.size == MARKED_32, fields.compressed == MARKED_32, fields.offset == MARKED_32,
                      fields.disk == MARKED_16};
  bool wide_needed = marks.size || marks.compressed || marks.offset || marks.disk;
  size_t extra = at + CENTRAL_HEADER_SIZE + le16(central, at + 28);
  size_t extra_end = extra + le16(central, at + 30);
  std::string stored_name = name;
  while (extra + 4 <= extra_end) {
    uint16_t id = le16(central, extra);
    size_t data = extra + 4, data_end = data + le16(central, extra + 2);
    if (data_end > extra_end) break;
    if (id == EXTRA_ZIP64 && wide_needed) {
      if (!read_zip64_extra(central, data, data_end, fields, marks)) return false;
      wide_needed = false;
    }
    if (id == EXTRA_UNICODE_PATH) {
      name = stored_name;
      read_unicode_path(central, data, data_end, name);
    }
    extra = data_end;
  }
  return !wide_needed;
}

// The DOS date and time of a central entry, read as local time as unzip reads it.
int64_t dos_time(uint16_t date, uint16_t time) {
  std::tm parts = {};
  parts.tm_year = (date >> 9) + 80;
  parts.tm_mon = ((date >> 5) & 0x0F) - 1;
  parts.tm_mday = date & 0x1F;
  parts.tm_hour = time >> 11;
  parts.tm_min = (time >> 5) & 0x3F;
  parts.tm_sec = (time & 0x1F) * 2;
  parts.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&parts));
}

// The Unix modification time of an entry's extra field when it holds one: unzip prefers
// it to the DOS time, which has no time zone.
bool unix_time_in_extra(const std::string& central, size_t at, int64_t& modified) {
  size_t extra = at + CENTRAL_HEADER_SIZE + le16(central, at + 28);
  size_t extra_end = extra + le16(central, at + 30);
  while (extra + 4 <= extra_end) {
    uint16_t id = le16(central, extra);
    size_t data = extra + 4, data_end = data + le16(central, extra + 2);
    if (data_end > extra_end) return false;
    if (id == EXTRA_UNIX_TIMES && data_end - data >= 5 && (byte_at(central, data) & UNIX_TIMES_MODIFIED)) {
      modified = static_cast<int32_t>(le32(central, data + 1));
      return true;
    }
    if (id == EXTRA_OLD_UNIX && data_end - data >= 8) {
      modified = static_cast<int32_t>(le32(central, data + 4));
      return true;
    }
    extra = data_end;
  }
  return false;
}

void read_modified(const std::string& central, size_t at, Member& member) {
  if (unix_time_in_extra(central, at, member.modified)) {
    member.modified_known = true;
    return;
  }
  member.modified = dos_time(le16(central, at + 14), le16(central, at + 12));
  member.modified_known = member.modified != -1;
}

}  // namespace

// A split archive's volumes start with this signature.
bool starts_split(const ArchiveFile& file, uint64_t start) {
  std::string lead;
  return read_bytes(file, start, 4, lead) && lead == "PK\x07\x08";
}

HeaderResult split_volume(MemberList& list) {
  return damaged(list, "one volume of an archive split over several: the upload is incomplete");
}

HeaderResult read_zip_headers(const ArchiveFile& file, MemberList& list, long long max_entries) {
  ZipEndRecord record;
  if (!find_zip_end_record(file, record)) return damaged(list, "no ZIP end record");
  ZipDirectory directory;
  std::string why;
  if (!locate_zip_directory(file, record, directory, why)) return damaged(list, why);
  if (directory.split) return split_volume(list);
  if (directory.entries > static_cast<uint64_t>(max_entries)) return HeaderResult::TOO_MANY;
  uint64_t largest_directory = directory.entries * (CENTRAL_HEADER_SIZE + 3 * 65535);
  uint64_t end = directory.end;
  if (directory.size > end || directory.size > largest_directory) {
    return damaged(list, "central directory out of range");
  }
  uint64_t directory_start = end - directory.size;
  if (directory_start < directory.offset) return damaged(list, "central directory out of range");
  uint64_t shift = directory_start - directory.offset;  // a self-extractor's program
  if (starts_split(file, shift)) return split_volume(list);
  std::string central;
  if (!read_bytes(file, directory_start, static_cast<size_t>(directory.size), central)) return damaged(list, "truncated");
  size_t at = 0;
  std::vector<Extent> extents;
  // Every entry takes at least CENTRAL_HEADER_SIZE bytes of the directory read.
  size_t expected = std::min(static_cast<size_t>(directory.entries), central.size() / CENTRAL_HEADER_SIZE);
  extents.reserve(expected);
  list.members.reserve(list.members.size() + expected);
  for (uint64_t i = 0; i < directory.entries; ++i) {
    if (at + CENTRAL_HEADER_SIZE > central.size() || central.compare(at, 4, "PK\x01\x02") != 0) {
      return damaged(list, "bad central directory entry");
    }
    size_t name_length = le16(central, at + 28);
    size_t entry_size = CENTRAL_HEADER_SIZE + name_length + le16(central, at + 30) + le16(central, at + 32);
    if (at + entry_size > central.size()) return damaged(list, "bad central directory entry");
    Member& member = list.members.emplace_back();
    member.name.assign(central, at + CENTRAL_HEADER_SIZE, name_length);
    WideFields fields = {le32(central, at + 24), le32(central, at + 20), le32(central, at + 42), le16(central, at + 34)};
    if (!read_central_extra(central, at, fields, member.name)) {
      return damaged(list, "member " + member.name + ": its ZIP64 sizes are missing");
    }
    if (fields.disk != 0) return split_volume(list);
    // Data starting past the directory or larger than the archive is out of range, and
    // the sums below stay far from overflowing.
    if (fields.offset >= directory_start - shift || fields.compressed > directory_start) {
      return damaged(list, "member " + member.name + ": its data lies outside the archive");
    }
    member.size = fields.size;
    member.kind = member_kind(central, at, member.name);
    read_modified(central, at, member);
    uint16_t flags = le16(central, at + 8);
    if (flags & FLAG_ENCRYPTED) {
      list.problem = member.name;
      list.members.pop_back();
      return HeaderResult::ENCRYPTED;
    }
    Extent& extent = extents.emplace_back();
    extent.start = shift + fields.offset;
    extent.compressed = fields.compressed;
    extent.method = le16(central, at + 10);
    extent.crc = le32(central, at + 16);
    // A compressed link's target is read by the unpacking tool.
    extent.stored_link = member.kind == MemberKind::LINK && extent.method == 0 && extent.compressed <= MAX_LINK_TARGET;
    extent.member = list.members.size() - 1;
    extent.stored_name.assign(central, at + CENTRAL_HEADER_SIZE, name_length);
    at += entry_size;
  }
  HeaderResult result = extents_fit(file, extents, directory_start, list, why);
  if (result == HeaderResult::DAMAGED) return damaged(list, why);
  list.problem = why;
  return result;
}

}  // namespace adapters
