// The members of a ZIP archive, from its central directory. A self-extractor's leading
// program is allowed for: the directory is found from the end record, not from offsets.
#include <algorithm>
#include <string_view>
#include <vector>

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
constexpr uint16_t FLAG_DATA_DESCRIPTOR = 0x0008;

constexpr size_t LOCAL_WINDOW = 64 * 1024;
// Headers further apart than this are read on their own: copying the member data
// between them would cost more than one more read.
constexpr uint64_t LOCAL_GAP = 4 * 1024;

// Where one member's data lies, from its central entry and its local header.
struct Extent {
  uint64_t start = 0;  // the local header
  uint64_t compressed = 0;
  bool descriptor = false;
  bool stored_link = false;  // a link whose target is its stored (uncompressed) data
  uint16_t method = 0;
  uint32_t crc = 0;
  size_t member = 0;         // its place in the list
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
// a member's data; any other gap means the stored sizes do not describe the data.
bool allowed_gap(const Extent& extent, uint64_t gap) {
  if (gap == 0) return true;
  return extent.descriptor && (gap == 12 || gap == 16 || gap == 20 || gap == 24);
}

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
    if (end > next || !allowed_gap(extent, next - end)) {
      why = "member " + list.members[extent.member].name + ": its data does not match its declared compressed size";
      return HeaderResult::DAMAGED;
    }
    list.members[extent.member].packed = {true, data, extent.compressed, extent.method, extent.crc};
    if (extent.stored_link) {
      size_t length = static_cast<size_t>(extent.compressed);
      if (const char* target = window_bytes(window, data, length, end)) {
        list.members[extent.member].link_target.assign(target, length);
      }
    }
  }
  return HeaderResult::OK;
}

// Where the central directory ends: at the end record, or before the ZIP64 end record and
// its locator that zip writes ahead of it when it packs from a pipe (the sizes still fit).
uint64_t directory_end(const ArchiveFile& file, const ZipEndRecord& record) {
  constexpr uint64_t LOCATOR_SIZE = 20;
  constexpr uint64_t ZIP64_RECORD_SIZE = 56;
  std::string bytes;
  if (record.offset < LOCATOR_SIZE + ZIP64_RECORD_SIZE) return record.offset;
  uint64_t record64 = record.offset - LOCATOR_SIZE - ZIP64_RECORD_SIZE;
  if (!read_bytes(file, record64, static_cast<size_t>(ZIP64_RECORD_SIZE + 4), bytes)) return record.offset;
  bool zip64 = bytes.compare(0, 4, "PK\x06\x06") == 0 && le32(bytes, 4) == ZIP64_RECORD_SIZE - 12 &&
               le32(bytes, 8) == 0 && bytes.compare(ZIP64_RECORD_SIZE, 4, "PK\x06\x07") == 0;
  return zip64 ? record64 : record.offset;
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

}  // namespace

HeaderResult read_zip_headers(const ArchiveFile& file, MemberList& list, long long max_entries) {
  ZipEndRecord record;
  if (!find_zip_end_record(file, record)) return damaged(list, "no ZIP end record");
  // Archives of 4 GiB and more, or of 65,535 entries and more, keep their true numbers in
  // ZIP64 records this reader does not read: such an archive may be sound.
  if (record.entries == 0xFFFF || record.directory_offset == 0xFFFFFFFFu) {
    list.problem = "ZIP64 archives (4 GiB or 65,535 entries and more) are not read here";
    return HeaderResult::NOT_READ;
  }
  if (record.entries > max_entries) return HeaderResult::TOO_MANY;
  uint64_t largest_directory = static_cast<uint64_t>(record.entries) * (CENTRAL_HEADER_SIZE + 3 * 65535);
  uint64_t end = directory_end(file, record);
  if (record.directory_size > end || record.directory_size > largest_directory) {
    return damaged(list, "central directory out of range");
  }
  uint64_t directory_start = end - record.directory_size;
  if (directory_start < record.directory_offset) return damaged(list, "central directory out of range");
  uint64_t shift = directory_start - record.directory_offset;  // a self-extractor's program
  std::string central;
  if (!read_bytes(file, directory_start, record.directory_size, central)) return damaged(list, "truncated");
  size_t at = 0;
  std::vector<Extent> extents;
  // Every entry takes at least CENTRAL_HEADER_SIZE bytes of the directory read.
  size_t expected = std::min(static_cast<size_t>(record.entries), central.size() / CENTRAL_HEADER_SIZE);
  extents.reserve(expected);
  list.members.reserve(list.members.size() + expected);
  for (int i = 0; i < record.entries; ++i) {
    if (at + CENTRAL_HEADER_SIZE > central.size() || central.compare(at, 4, "PK\x01\x02") != 0) {
      return damaged(list, "bad central directory entry");
    }
    size_t name_length = le16(central, at + 28);
    size_t entry_size = CENTRAL_HEADER_SIZE + name_length + le16(central, at + 30) + le16(central, at + 32);
    if (at + entry_size > central.size()) return damaged(list, "bad central directory entry");
    Member& member = list.members.emplace_back();
    member.name.assign(central, at + CENTRAL_HEADER_SIZE, name_length);
    member.size = le32(central, at + 24);
    member.kind = member_kind(central, at, member.name);
    uint16_t flags = le16(central, at + 8);
    if (flags & FLAG_ENCRYPTED) {
      list.problem = member.name;
      list.members.pop_back();
      return HeaderResult::ENCRYPTED;
    }
    Extent& extent = extents.emplace_back();
    extent.start = shift + le32(central, at + 42);
    extent.compressed = le32(central, at + 20);
    extent.descriptor = (flags & FLAG_DATA_DESCRIPTOR) != 0;
    extent.method = le16(central, at + 10);
    extent.crc = le32(central, at + 16);
    // A compressed link's target is read by the unpacking tool.
    extent.stored_link = member.kind == MemberKind::LINK && extent.method == 0 && extent.compressed <= MAX_LINK_TARGET;
    extent.member = list.members.size() - 1;
    at += entry_size;
  }
  std::string why;
  HeaderResult result = extents_fit(file, extents, directory_start, list, why);
  if (result == HeaderResult::DAMAGED) return damaged(list, why);
  list.problem = why;
  return result;
}

}  // namespace adapters
