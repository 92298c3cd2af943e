// The members of an LZH archive, from its level 0, 1 and 2 headers. lhasa reports success
// for data that holds no archive at all, so an archive passes only when its first header
// is sound where it must be: at the start, or within a self-extractor's program.
#include <algorithm>

#include "adapters/common/crc.hpp"
#include "adapters/common/members.hpp"

namespace {

constexpr size_t BASE_SIZE = 22;         // level 0/1 bytes up to the name length
constexpr size_t LEVEL2_BASE_SIZE = 26;  // level 2 bytes before the first extension
constexpr uint64_t SFX_SEARCH = 65536;
constexpr uint8_t EXT_COMMON = 0x00;
constexpr uint8_t EXT_NAME = 0x01;
constexpr uint8_t EXT_DIRECTORY = 0x02;
constexpr uint8_t EXT_UNIX_MODE = 0x50;
constexpr uint16_t UNIX_TYPE_MASK = 0170000;
constexpr uint16_t UNIX_LINK = 0120000;
constexpr uint16_t UNIX_DIRECTORY = 0040000;

struct LzhHeader {
  Member member;
  uint64_t next = 0;       // where the following header starts
  bool has_mode = false;
  uint16_t mode = 0;
};

ScanResult damaged(MemberList& list, const std::string& why) {
  list.problem = why;
  return SCAN_DAMAGED;
}

bool known_method(const std::string& bytes) {
  if (bytes.size() < 7 || bytes[2] != '-' || bytes[6] != '-') return false;
  std::string kind = bytes.substr(3, 2);
  if (kind != "lh" && kind != "lz" && kind != "pm") return false;
  char variant = bytes[5];
  return (variant >= '0' && variant <= '9') || variant == 'd' || variant == 's';
}

// LHA writes directory parts separated by 0xFF (or '\' in old archives).
std::string stored_path(std::string path) {
  std::replace(path.begin(), path.end(), '\xFF', '/');
  return path;
}

// A link is stored as "name|target".
void split_link(LzhHeader& header, bool directory_method) {
  size_t bar = header.member.name.find('|');
  bool link_mode = header.has_mode && (header.mode & UNIX_TYPE_MASK) == UNIX_LINK;
  if (bar != std::string::npos && (directory_method || link_mode)) {
    header.member.link_target = header.member.name.substr(bar + 1);
    header.member.name = header.member.name.substr(0, bar);
    header.member.kind = MEMBER_LINK;
  } else if (link_mode) {
    header.member.kind = MEMBER_LINK;
  } else if (directory_method || (header.has_mode && (header.mode & UNIX_TYPE_MASK) == UNIX_DIRECTORY)) {
    header.member.kind = MEMBER_DIRECTORY;
  }
}

void apply_extension(uint8_t type, const std::string& data, std::string& name, std::string& directory,
                     LzhHeader& header) {
  if (type == EXT_NAME) name = data;
  if (type == EXT_DIRECTORY) directory = data;
  if (type == EXT_UNIX_MODE && data.size() >= 2) {
    header.has_mode = true;
    header.mode = le16(data, 0);
  }
}

// Walks the extended headers from offset; total adds their sizes (level 1 counts them in
// the packed size). False when one runs past the end.
bool read_extensions(const ArchiveFile& file, uint64_t offset, uint16_t first_size, LzhHeader& header,
                     std::string& name, uint64_t& total) {
  std::string directory;
  uint16_t size = first_size;
  while (size != 0) {
    std::string ext;
    if (size < 3 || !read_bytes(file, offset, size, ext)) return false;
    apply_extension(byte_at(ext, 0), ext.substr(1, size - 3), name, directory, header);
    total += size;
    offset += size;
    size = le16(ext, size - 2);
  }
  header.next = offset;
  if (!directory.empty()) name = directory + (directory.back() == '\xFF' ? "" : "/") + name;
  return true;
}

bool read_level01(const ArchiveFile& file, uint64_t offset, const std::string& base, LzhHeader& header) {
  size_t size = byte_at(base, 0);
  std::string bytes;
  if (size < BASE_SIZE || !read_bytes(file, offset, size + 2, bytes)) return false;
  uint8_t sum = 0;
  for (size_t i = 2; i < size + 2; ++i) sum = static_cast<uint8_t>(sum + byte_at(bytes, i));
  if (sum != byte_at(bytes, 1)) return false;
  size_t name_length = byte_at(bytes, 21);
  if (BASE_SIZE + name_length > size + 2) return false;
  std::string name = bytes.substr(BASE_SIZE, name_length);
  uint64_t packed = le32(bytes, 7);
  header.member.size = le32(bytes, 11);
  header.next = offset + size + 2;
  if (byte_at(bytes, 20) == 1) {
    uint64_t extensions = 0;
    if (size + 2 < BASE_SIZE + name_length + 5) return false;
    uint16_t first = le16(bytes, size);
    if (!read_extensions(file, offset + size + 2, first, header, name, extensions) || extensions > packed) return false;
    packed -= extensions;
  }
  header.member.name = stored_path(name);
  header.next += packed;
  return header.next <= file.size;
}

bool read_level2(const ArchiveFile& file, uint64_t offset, const std::string& base, LzhHeader& header) {
  size_t size = le16(base, 0);
  std::string bytes;
  if (size < LEVEL2_BASE_SIZE || !read_bytes(file, offset, size, bytes)) return false;
  std::string name;
  uint64_t extensions = 0;
  if (!read_extensions(file, offset + LEVEL2_BASE_SIZE, le16(bytes, 24), header, name, extensions)) return false;
  if (header.next - offset > size) return false;
  // The common extension, first, holds the CRC of the whole header with that field zeroed.
  if (size > LEVEL2_BASE_SIZE + 2 && byte_at(bytes, 26) == EXT_COMMON && le16(bytes, 24) >= 5) {
    uint16_t stored = le16(bytes, 27);
    bytes[27] = bytes[28] = '\0';
    if (crc16_arc(reinterpret_cast<const uint8_t*>(bytes.data()), size) != stored) return false;
  }
  header.member.name = stored_path(name);
  header.member.size = le32(bytes, 11);
  header.next = offset + size + le32(bytes, 7);
  return header.next <= file.size;
}

// Reads the header at offset: true with end set at the end mark, false when it is not sound.
bool read_header(const ArchiveFile& file, uint64_t offset, LzhHeader& header, bool& end) {
  std::string base;
  end = false;
  if (offset == file.size) {
    end = true;
    return true;
  }
  if (!read_bytes(file, offset, 1, base)) return false;
  if (byte_at(base, 0) == 0) {
    end = true;
    return true;
  }
  if (!read_bytes(file, offset, BASE_SIZE, base) || !known_method(base)) return false;
  bool directory_method = base.compare(2, 5, "-lhd-") == 0;
  uint8_t level = byte_at(base, 20);
  bool sound = level <= 1 ? read_level01(file, offset, base, header)
                          : level == 2 && read_level2(file, offset, base, header);
  if (sound) split_link(header, directory_method);
  return sound;
}

bool first_header(const ArchiveFile& file, uint64_t& offset) {
  LzhHeader header;
  bool end = false;
  if (read_header(file, 0, header, end) && !end) return true;
  std::string start;
  if (!read_bytes(file, 0, 2, start) || start != "MZ") return false;
  std::string bytes;
  uint64_t span = std::min<uint64_t>(file.size, SFX_SEARCH);
  if (!read_bytes(file, 0, static_cast<size_t>(span), bytes)) return false;
  for (size_t at = bytes.find("-l"); at != std::string::npos; at = bytes.find("-l", at + 1)) {
    if (at < 2) continue;
    if (read_header(file, at - 2, header, end) && !end) {
      offset = at - 2;
      return true;
    }
  }
  return false;
}

}  // namespace

ScanResult scan_lzh(const ArchiveFile& file, MemberList& list, long long max_entries) {
  uint64_t offset = 0;
  if (!first_header(file, offset)) return damaged(list, "no sound LZH header at the start");
  for (;;) {
    LzhHeader header;
    bool end = false;
    if (!read_header(file, offset, header, end)) return damaged(list, "bad or truncated header");
    if (end) return SCAN_OK;
    if (static_cast<long long>(list.members.size()) >= max_entries) return SCAN_TOO_MANY;
    list.members.push_back(header.member);
    offset = header.next;
  }
}
