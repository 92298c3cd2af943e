// The members of an LZH archive, from its level 0, 1, 2 and 3 headers. lhasa reports success
// for data that holds no archive at all, so an archive passes only when its first header
// is sound where it must be: at the start, or after a self-extractor's program.
#include <algorithm>
#include <array>

#include "adapters/archive/crc.hpp"
#include "adapters/archive/lh5_decode.hpp"
#include "adapters/archive/lzh_macbinary.hpp"
#include "adapters/archive/read_lzh_headers.hpp"

namespace adapters {

namespace {

constexpr size_t BASE_SIZE = 22;         // level 0/1 bytes up to the name length
constexpr size_t LEVEL2_BASE_SIZE = 26;  // level 2 bytes before the first extension
constexpr size_t LEVEL3_BASE_SIZE = 32;  // level 3 bytes before the first extension
constexpr uint64_t LEVEL3_LARGEST_HEADER = 65535;  // as large as a level 2 header may be
// A self-extractor's program (for DOS, the Amiga or any other system) is at most this
// long; lhasa looks only 64 KiB far, 7-Zip further. Each place that looks like a header is tried once, at most SFX_TRIES of them,
// so that the search stays bounded (each try reads at most one header of 64 KiB).
constexpr uint64_t SFX_SEARCH = 4 << 20;
constexpr int SFX_TRIES = 1024;
constexpr uint8_t OS9_68K = 'K';
constexpr char OS_MAC = 'm';
// The packed bytes read to decode a Mac member's first 128 bytes: far more than one
// -lh5- block's tables and 128 literals take.
constexpr uint64_t MACBINARY_PACKED_READ = 64 * 1024;
constexpr int MAX_EXTENSIONS = 256;  // LHA writes a handful; more bounds a header's walk
constexpr uint8_t EXT_COMMON = 0x00;
constexpr uint8_t EXT_NAME = 0x01;
constexpr uint8_t EXT_DIRECTORY = 0x02;
constexpr uint8_t EXT_UNIX_MODE = 0x50;
// The extended headers whose fields change nothing our own test checks: the common one
// (level 2's header CRC), name, directory, comment, DOS attribute, Windows times, and the
// Unix mode, owner ids, owner names and time.
const uint8_t PLAIN_EXTENSIONS[] = {EXT_COMMON, EXT_NAME, EXT_DIRECTORY, 0x3F, 0x40, 0x41, EXT_UNIX_MODE,
                                    0x51,       0x52,     0x53,          0x54};
constexpr uint16_t UNIX_REGULAR = 0100000;
constexpr uint16_t UNIX_TYPE_MASK = 0170000;
constexpr uint16_t UNIX_LINK = 0120000;
constexpr uint16_t UNIX_DIRECTORY = 0040000;

struct LzhHeader {
  Member member;
  uint64_t next = 0;       // where the following header starts
  std::string method;      // "-lh5-"
  bool has_mode = false;
  uint16_t mode = 0;
  char os_id = 0;          // level 0 has none
  uint64_t data_at = 0;    // where the packed data starts
  uint64_t packed = 0;     // its size
  bool has_crc = false;
  uint16_t crc = 0;        // the CRC-16 of the original data
  // Every extended header is a plain one, none twice, a common one only first; and
  // whether the first is the common one.
  bool plain_extensions = true;
  bool common_first = false;
  bool understood = false;  // see PackedData::header_understood
};

HeaderResult damaged(MemberList& list, const std::string& why) {
  list.problem = why;
  return HeaderResult::DAMAGED;
}

bool known_method(const std::string& bytes) {
  if (bytes.size() < 7 || bytes[2] != '-' || bytes[6] != '-') return false;
  std::string kind = bytes.substr(3, 2);
  if (kind != "lh" && kind != "lz" && kind != "pm") return false;
  char variant = bytes[5];
  return (variant >= '0' && variant <= '9') || (variant >= 'a' && variant <= 'z');
}

// The methods lhasa decodes (-lhd- is a directory or a link); lhasa's test passes members
// of other methods, so they fail here.
const char* const DECODED_METHODS[] = {"-lh0-", "-lh1-", "-lh4-", "-lh5-", "-lh6-", "-lh7-", "-lhd-",
                                       "-lzs-", "-lz4-", "-lz5-", "-pm0-", "-pm1-", "-pm2-"};

bool decoded_method(const std::string& method) {
  for (const char* known : DECODED_METHODS) {
    if (method == known) return true;
  }
  return false;
}

// LHA writes directory parts separated by 0xFF (or '\' in old archives). LHA for Windows
// and the Mac store some paths from the root ("\subdir\hello.txt"): unpacked flat, only
// the last part counts, so the leading separators are dropped; ".." parts stay and fail.
std::string stored_path(std::string path) {
  std::replace(path.begin(), path.end(), '\xFF', '/');
  size_t first = path.find_first_not_of("/\\");
  return first == std::string::npos ? std::string() : path.substr(first);
}

std::string flat_part(const std::string& path) {
  size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// A link is stored as "name|target".
void split_link(LzhHeader& header, bool directory_method) {
  size_t bar = header.member.name.find('|');
  bool link_mode = header.has_mode && (header.mode & UNIX_TYPE_MASK) == UNIX_LINK;
  if (bar != std::string::npos && (directory_method || link_mode)) {
    header.member.link_target = header.member.name.substr(bar + 1);
    header.member.name = header.member.name.substr(0, bar);
    header.member.kind = MemberKind::LINK;
  } else if (link_mode) {
    header.member.kind = MemberKind::LINK;
  } else if (directory_method || (header.has_mode && (header.mode & UNIX_TYPE_MASK) == UNIX_DIRECTORY)) {
    header.member.kind = MemberKind::DIRECTORY;
  }
}

bool plain_extension(uint8_t type) {
  for (uint8_t plain : PLAIN_EXTENSIONS) {
    if (type == plain) return true;
  }
  return false;
}

void note_extension_type(uint8_t type, int count, std::array<bool, 256>& seen, LzhHeader& header) {
  if (count == 0) header.common_first = type == EXT_COMMON;
  if (seen[type] || !plain_extension(type) || (type == EXT_COMMON && count != 0)) header.plain_extensions = false;
  seen[type] = true;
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

// How the extended headers of one level are laid out: the width of their size fields and
// where they must end.
struct ExtensionLayout {
  size_t size_width;  // 2, or 4 at level 3
  uint64_t limit;     // no extension may reach past this offset
};

// Walks the extended headers from offset; total adds their sizes (level 1 counts them in
// the packed size). False when one runs past the limit.
bool read_extensions(const ArchiveFile& file, uint64_t offset, uint64_t first_size, const ExtensionLayout& layout,
                     LzhHeader& header, std::string& name, uint64_t& total) {
  std::string directory;
  std::array<bool, 256> seen{};
  uint64_t size = first_size;
  for (int count = 0; size != 0; ++count) {
    std::string ext;
    if (count == MAX_EXTENSIONS || size < 1 + layout.size_width || offset > layout.limit || size > layout.limit - offset ||
        !read_bytes(file, offset, static_cast<size_t>(size), ext)) {
      return false;
    }
    size_t data_length = static_cast<size_t>(size) - 1 - layout.size_width;
    note_extension_type(byte_at(ext, 0), count, seen, header);
    apply_extension(byte_at(ext, 0), ext.substr(1, data_length), name, directory, header);
    total += size;
    offset += size;
    size = layout.size_width == 2 ? le16(ext, ext.size() - 2) : le32(ext, ext.size() - 4);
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
  // The Amiga's and MorphOS's LHA store a comment after the name, a NUL between them.
  std::string name = bytes.substr(BASE_SIZE, name_length);
  name = name.substr(0, name.find('\0'));
  uint64_t packed = le32(bytes, 7);
  if (byte_at(bytes, 20) == 1 && BASE_SIZE + name_length + 2 < size + 2) {
    header.os_id = static_cast<char>(byte_at(bytes, BASE_SIZE + name_length + 2));
  }
  header.member.size = le32(bytes, 11);
  header.has_crc = BASE_SIZE + name_length + 2 <= size + 2;  // the data's CRC follows the name
  if (header.has_crc) header.crc = le16(bytes, BASE_SIZE + name_length);
  header.next = offset + size + 2;
  if (byte_at(bytes, 20) == 1) {
    uint64_t extensions = 0;
    if (size + 2 < BASE_SIZE + name_length + 5) return false;
    uint16_t first = le16(bytes, size);
    ExtensionLayout layout = {2, file.size};
    if (!read_extensions(file, offset + size + 2, first, layout, header, name, extensions) || extensions > packed) {
      return false;
    }
    packed -= extensions;
  }
  // Understood: no bytes beside the name, the CRC and (level 1) the system byte and the
  // first extension's size, which lhasa may read (a level 0 Unix extension); and at
  // level 1 no common extension, whose CRC lhasa checks and we do not.
  bool bare = size + 2 == BASE_SIZE + name_length + (byte_at(bytes, 20) == 1 ? 5 : 2);
  header.understood = bare && (byte_at(bytes, 20) == 0 || (header.plain_extensions && !header.common_first));
  header.member.name = stored_path(name);
  header.data_at = header.next;
  header.packed = packed;
  header.next += packed;
  return header.next <= file.size;
}

// The common extension, first, holds the CRC of the whole header with that field zeroed.
bool header_crc_sound(std::string bytes, size_t base_size, uint64_t first_size) {
  size_t field = base_size + 1;
  if (bytes.size() < field + 2 || byte_at(bytes, base_size) != EXT_COMMON || first_size < 5) return true;
  uint16_t stored = le16(bytes, field);
  bytes[field] = bytes[field + 1] = '\0';
  return crc16_arc(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()) == stored;
}

// Levels 2 and 3 hold the whole header's size and the extensions within it.
// crc_cover is how many of the header's bytes its CRC may cover besides all of them.
bool read_sized_header(const ArchiveFile& file, uint64_t offset, uint64_t size, size_t base_size,
                       size_t size_width, LzhHeader& header, uint64_t crc_cover = 0) {
  std::string bytes;
  if (size < base_size || !read_bytes(file, offset, static_cast<size_t>(size), bytes)) return false;
  std::string name;
  uint64_t extensions = 0;
  uint64_t first = size_width == 2 ? le16(bytes, base_size - 2) : le32(bytes, base_size - 4);
  ExtensionLayout layout = {size_width, offset + size};
  if (!read_extensions(file, offset + base_size, first, layout, header, name, extensions)) return false;
  bool crc_sound = header_crc_sound(bytes, base_size, first);
  if (!crc_sound &&
      (crc_cover == 0 || !header_crc_sound(bytes.substr(0, static_cast<size_t>(crc_cover)), base_size, first))) {
    return false;
  }
  // Understood: a level 2 header whose CRC covers it all (the common extension first,
  // holding the CRC).
  header.understood = size_width == 2 && crc_cover == 0 && crc_sound && header.common_first &&
                      first >= 1 + size_width + 2 && header.plain_extensions;
  header.member.name = stored_path(name);
  header.member.size = le32(bytes, 11);
  header.crc = le16(bytes, 21);
  header.has_crc = true;
  header.os_id = static_cast<char>(byte_at(bytes, 23));
  header.data_at = offset + size;
  header.packed = le32(bytes, 7);
  header.next = header.data_at + header.packed;
  return header.next <= file.size;
}

// OS-9/68k LHa counts two bytes fewer than its level 2 headers hold; lhasa and 7-Zip
// read the two bytes as part of the header, and so do we.
bool read_level2(const ArchiveFile& file, uint64_t offset, const std::string& base, LzhHeader& header) {
  uint64_t size = le16(base, 0);
  std::string start;
  if (size < LEVEL2_BASE_SIZE || !read_bytes(file, offset, LEVEL2_BASE_SIZE, start)) return false;
  if (byte_at(start, 23) != OS9_68K) {
    return read_sized_header(file, offset, size, LEVEL2_BASE_SIZE, 2, header);
  }
  return read_sized_header(file, offset, size + 2, LEVEL2_BASE_SIZE, 2, header, size);
}

// Level 3: a 4-byte header size at 24 and 4-byte extension sizes.
bool read_level3(const ArchiveFile& file, uint64_t offset, LzhHeader& header) {
  std::string start;
  if (!read_bytes(file, offset, LEVEL3_BASE_SIZE, start) || le16(start, 0) != 4) return false;
  uint64_t size = le32(start, 24);
  if (size > LEVEL3_LARGEST_HEADER) return false;
  return read_sized_header(file, offset, size, LEVEL3_BASE_SIZE, 4, header);
}

// A file of -lh0- or -lh5- with no mode or a regular file's, or a -lhd- directory of no
// data with no mode or a directory's: any other mix is left to the tools to make sense of.
bool kind_fits_method(const LzhHeader& header) {
  uint16_t type = header.has_mode ? header.mode & UNIX_TYPE_MASK : 0;
  if (header.method == "-lh0-" || header.method == "-lh5-") {
    return header.member.kind == MemberKind::FILE && (type == 0 || type == UNIX_REGULAR);
  }
  return header.method == "-lhd-" && header.member.kind == MemberKind::DIRECTORY && header.member.size == 0 &&
         header.packed == 0 && (type == 0 || type == UNIX_DIRECTORY);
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
  bool sound = level <= 1   ? read_level01(file, offset, base, header)
               : level == 2 ? read_level2(file, offset, base, header)
                            : level == 3 && read_level3(file, offset, header);
  if (sound) split_link(header, directory_method);
  header.method = base.substr(2, 5);
  header.understood = header.understood && kind_fits_method(header);
  return sound;
}

bool first_header(const ArchiveFile& file, uint64_t& offset) {
  LzhHeader header;
  bool end = false;
  if (read_header(file, 0, header, end) && !end) return true;
  // A start that names a method is a damaged first header, not a program before one.
  std::string bytes;
  if (read_bytes(file, 0, 7, bytes) && known_method(bytes)) return false;
  uint64_t span = std::min<uint64_t>(file.size, SFX_SEARCH);
  if (!read_bytes(file, 0, static_cast<size_t>(span), bytes)) return false;
  int tries = 0;
  for (size_t at = bytes.find("-l"); at != std::string::npos && tries < SFX_TRIES; at = bytes.find("-l", at + 1)) {
    if (at < 2 || !known_method(bytes.substr(at - 2, 7))) continue;
    ++tries;
    if (read_header(file, at - 2, header, end) && !end) {
      offset = at - 2;
      return true;
    }
  }
  return false;
}

// The first bytes of a member as stored (-lh0-) or packed with -lh5-; empty when they
// cannot be had.
std::string first_bytes(const ArchiveFile& file, const LzhHeader& header, uint64_t count) {
  std::string packed, out, problem;
  count = std::min(count, header.member.size);
  if (header.method == "-lh0-") {
    if (header.packed < count || !read_bytes(file, header.data_at, static_cast<size_t>(count), out)) return {};
    return out;
  }
  uint64_t take = std::min(header.packed, MACBINARY_PACKED_READ);
  if (header.method != "-lh5-" || !read_bytes(file, header.data_at, static_cast<size_t>(take), packed) ||
      !lh5_decode(packed, count, out, problem)) {
    return {};
  }
  return out;
}

// A Mac member that starts with its MacBinary header: lhasa writes one fork of it.
void note_macbinary(const ArchiveFile& file, LzhHeader& header) {
  if (header.os_id != OS_MAC || header.member.kind != MemberKind::FILE ||
      header.member.size < MACBINARY_HEADER_SIZE) {
    return;
  }
  std::string first = first_bytes(file, header, MACBINARY_HEADER_SIZE);
  uint64_t fork = 0;
  if (macbinary_fork_size(first, flat_part(header.member.name), header.member.size, fork)) {
    header.member.has_other_size = true;
    header.member.other_size = fork;
  }
}

// Where the member's data lies, for reading it ourselves; a method other than -lhN- gets a
// number no reader takes.
void note_packed_data(LzhHeader& header) {
  const std::string& method = header.method;
  bool numbered = method.size() == 5 && method.compare(0, 3, "-lh") == 0 && method[3] >= '0' && method[3] <= '9';
  header.member.packed = {header.has_crc, header.data_at, header.packed,
                          numbered ? static_cast<uint16_t>(method[3] - '0') : LZH_OTHER_METHOD, header.crc};
  header.member.packed.header_understood = header.understood;
}

}  // namespace

HeaderResult read_lzh_headers(const ArchiveFile& file, MemberList& list, long long max_entries) {
  uint64_t offset = 0;
  if (!first_header(file, offset)) return damaged(list, "no sound LZH header at the start");
  list.start = offset;
  for (;;) {
    LzhHeader header;
    bool end = false;
    if (!read_header(file, offset, header, end)) return damaged(list, "bad or truncated header");
    if (end) return HeaderResult::OK;
    if (!decoded_method(header.method)) {
      return damaged(list, "member " + header.member.name + " uses the method " + header.method +
                               ", which cannot be decoded here");
    }
    if (static_cast<long long>(list.members.size()) >= max_entries) return HeaderResult::TOO_MANY;
    note_macbinary(file, header);
    note_packed_data(header);
    list.members.push_back(header.member);
    offset = header.next;
  }
}

}  // namespace adapters
