// The members of a ZIP archive, from its central directory. A self-extractor's leading
// program is allowed for: the directory is found from the end record, not from offsets.
#include <algorithm>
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

// Where one member's data lies, from its central entry and its local header.
struct Extent {
  uint64_t start = 0;  // the local header
  uint64_t compressed = 0;
  bool descriptor = false;
  const std::string* name = nullptr;  // the member's, in the list
};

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

// A stored link's target is its data; a compressed one is read by the unpacking tool.
void read_link_target(const ArchiveFile& file, uint64_t local_offset, const std::string& central,
                      size_t at, Member& member) {
  if (le16(central, at + 10) != 0) return;
  uint32_t stored_size = le32(central, at + 20);
  std::string local;
  if (stored_size > MAX_LINK_TARGET || !read_bytes(file, local_offset, LOCAL_HEADER_SIZE, local)) return;
  if (local.compare(0, 4, "PK\x03\x04") != 0) return;
  uint64_t data = local_offset + LOCAL_HEADER_SIZE + le16(local, 26) + le16(local, 28);
  read_bytes(file, data, stored_size, member.link_target);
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
HeaderResult extents_fit(const ArchiveFile& file, std::vector<Extent>& extents, uint64_t directory_start,
                       std::string& why) {
  std::sort(extents.begin(), extents.end(), [](const Extent& a, const Extent& b) { return a.start < b.start; });
  for (size_t i = 0; i < extents.size(); ++i) {
    std::string local;
    if (!read_bytes(file, extents[i].start, LOCAL_HEADER_SIZE, local) || local.compare(0, 4, "PK\x03\x04") != 0) {
      why = "a member's local header is missing";
      return HeaderResult::DAMAGED;
    }
    if (le16(local, 6) & FLAG_ENCRYPTED) {
      why = *extents[i].name;
      return HeaderResult::ENCRYPTED;
    }
    uint64_t end = extents[i].start + LOCAL_HEADER_SIZE + le16(local, 26) + le16(local, 28) + extents[i].compressed;
    uint64_t next = i + 1 < extents.size() ? extents[i + 1].start : directory_start;
    if (end > next || !allowed_gap(extents[i], next - end)) {
      why = "member " + *extents[i].name + ": its data does not match its declared compressed size";
      return HeaderResult::DAMAGED;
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
  if (record.entries == 0xFFFF || record.directory_offset == 0xFFFFFFFFu) {
    return damaged(list, "ZIP64 archives are not read here");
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
  for (int i = 0; i < record.entries; ++i) {
    if (at + CENTRAL_HEADER_SIZE > central.size() || central.compare(at, 4, "PK\x01\x02") != 0) {
      return damaged(list, "bad central directory entry");
    }
    size_t name_length = le16(central, at + 28);
    size_t entry_size = CENTRAL_HEADER_SIZE + name_length + le16(central, at + 30) + le16(central, at + 32);
    if (at + entry_size > central.size()) return damaged(list, "bad central directory entry");
    Member member;
    member.name = central.substr(at + CENTRAL_HEADER_SIZE, name_length);
    member.size = le32(central, at + 24);
    member.kind = member_kind(central, at, member.name);
    uint16_t flags = le16(central, at + 8);
    if (flags & FLAG_ENCRYPTED) {
      list.problem = member.name;
      return HeaderResult::ENCRYPTED;
    }
    if (member.kind == MemberKind::LINK) read_link_target(file, shift + le32(central, at + 42), central, at, member);
    list.members.push_back(member);
    extents.push_back({shift + le32(central, at + 42), le32(central, at + 20), (flags & FLAG_DATA_DESCRIPTOR) != 0});
    at += entry_size;
  }
  // The names are taken once the list no longer grows.
  for (size_t i = 0; i < extents.size(); ++i) extents[i].name = &list.members[list.members.size() - extents.size() + i].name;
  std::string why;
  HeaderResult result = extents_fit(file, extents, directory_start, why);
  if (result == HeaderResult::DAMAGED) return damaged(list, why);
  list.problem = why;
  return result;
}

}  // namespace adapters
