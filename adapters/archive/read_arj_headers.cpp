// The members of an ARJ archive, from its main header and the local headers that follow,
// each checked against its header CRC. A self-extractor's program before the main header
// is skipped by searching for a header whose CRC holds.
#include <algorithm>

#include "adapters/archive/crc.hpp"
#include "adapters/archive/read_arj_headers.hpp"

namespace adapters {

namespace {

constexpr size_t MAX_BASIC_HEADER = 2600;
constexpr size_t SEARCH_CHUNK = 65536;
constexpr uint8_t TYPE_BINARY = 0;
constexpr uint8_t TYPE_TEXT = 1;
constexpr uint8_t TYPE_DIRECTORY = 3;
constexpr size_t FIRST_HEADER_MIN = 30;
// The extended header arj's Unix port writes for a hard link, a symbolic link or a device:
// arj makes such a member as that, never as a plain file.
constexpr char UNIX_SPECIAL_ID = 'U';
constexpr uint8_t METHOD_STORED = 0;
// The flags byte of the main header and the local headers: an archive split over volumes
// marks every volume but the last in its main header, and each member cut at a volume's
// end (continued in the next, or begun in the one before) in its local header. arj tests
// each volume on its own as sound, so a volume passed alone would pass half a member.
constexpr size_t FLAGS_AT = 4;
constexpr uint8_t FLAG_VOLUME = 0x04;
constexpr uint8_t FLAG_CONTINUED = 0x08;

struct Header {
  uint64_t next = 0;     // where the following header starts
  std::string basic;     // the basic header, without id, size and CRC
  bool end = false;      // the end-of-archive header
  bool unix_special = false;  // an extended header marks a Unix special member
};

HeaderResult damaged(MemberList& list, const std::string& why) {
  list.problem = why;
  return HeaderResult::DAMAGED;
}

// Reads the header at offset; false when there is no sound header there.
bool read_header(const ArchiveFile& file, uint64_t offset, Header& header) {
  std::string lead;
  if (!read_bytes(file, offset, 4, lead) || byte_at(lead, 0) != 0x60 || byte_at(lead, 1) != 0xEA) return false;
  size_t size = le16(lead, 2);
  if (size == 0) {
    header.end = true;
    return true;
  }
  std::string crc_bytes;
  if (size > MAX_BASIC_HEADER || size < FIRST_HEADER_MIN || !read_bytes(file, offset + 4, size, header.basic) ||
      !read_bytes(file, offset + 4 + size, 4, crc_bytes)) {
    return false;
  }
  if (crc32_zip(reinterpret_cast<const uint8_t*>(header.basic.data()), size) != le32(crc_bytes, 0)) return false;
  uint64_t at = offset + 4 + size + 4;
  for (;;) {
    std::string extended;
    if (!read_bytes(file, at, 2, extended)) return false;
    uint16_t extended_size = le16(extended, 0);
    at += 2;
    if (extended_size == 0) break;
    std::string id;
    if (!read_bytes(file, at, 1, id)) return false;
    header.unix_special = header.unix_special || id[0] == UNIX_SPECIAL_ID;
    at += extended_size + 4u;
  }
  header.next = at;
  return true;
}

bool find_main_header(const ArchiveFile& file, uint64_t& offset) {
  Header header;
  if (read_header(file, 0, header) && !header.end) return true;
  for (uint64_t chunk = 0; chunk < file.size; chunk += SEARCH_CHUNK) {
    std::string bytes;
    size_t length = static_cast<size_t>(std::min<uint64_t>(SEARCH_CHUNK + 1, file.size - chunk));
    if (!read_bytes(file, chunk, length, bytes)) return false;
    for (size_t at = 0; at + 1 < bytes.size(); ++at) {
      if (byte_at(bytes, at) != 0x60 || byte_at(bytes, at + 1) != 0xEA) continue;
      Header candidate;
      if (read_header(file, chunk + at, candidate) && !candidate.end) {
        offset = chunk + at;
        return true;
      }
    }
  }
  return false;
}

// Binary and text members unpack as files, directories as directories; every other type
// (a volume label, a Unix special member) is special, whatever arj would make of it.
MemberKind arj_kind(uint8_t file_type) {
  if (file_type == TYPE_BINARY || file_type == TYPE_TEXT) return MemberKind::FILE;
  if (file_type == TYPE_DIRECTORY) return MemberKind::DIRECTORY;
  return MemberKind::SPECIAL;
}

Member header_member(const Header& header) {
  Member member;
  size_t name_at = byte_at(header.basic, 0);
  if (name_at < header.basic.size()) {
    size_t end = header.basic.find('\0', name_at);
    member.name = header.basic.substr(name_at, end == std::string::npos ? std::string::npos : end - name_at);
  }
  member.kind = header.unix_special ? MemberKind::SPECIAL : arj_kind(byte_at(header.basic, 6));
  member.size = le32(header.basic, 16);
  return member;
}

HeaderResult volume(MemberList& list) {
  return damaged(list, "one volume of a multi-volume archive: the upload is incomplete");
}

}  // namespace

HeaderResult read_arj_headers(const ArchiveFile& file, MemberList& list, long long max_entries) {
  uint64_t offset = 0;
  if (!find_main_header(file, offset)) return damaged(list, "no ARJ main header");
  Header main_header;
  read_header(file, offset, main_header);
  if (byte_at(main_header.basic, FLAGS_AT) & FLAG_VOLUME) return volume(list);
  offset = main_header.next;
  for (;;) {
    Header header;
    if (!read_header(file, offset, header)) return damaged(list, "bad or truncated header");
    if (header.end) return HeaderResult::OK;
    if (static_cast<long long>(list.members.size()) >= max_entries) return HeaderResult::TOO_MANY;
    if (byte_at(header.basic, FLAGS_AT) & (FLAG_VOLUME | FLAG_CONTINUED)) return volume(list);
    uint32_t stored_size = le32(header.basic, 12);
    if (header.next + stored_size > file.size) return damaged(list, "truncated member");
    list.members.push_back(header_member(header));
    // arj copies a stored member's data whole, past its declared size, and passes it.
    if (byte_at(header.basic, 5) == METHOD_STORED && stored_size > list.members.back().size) {
      return damaged(list, "member " + list.members.back().name + ": its stored data runs past its declared size");
    }
    offset = header.next + stored_size;
  }
}

}  // namespace adapters
