#include "tests/support/adapters_archives.hpp"

#include "tests/support/teledisk_packer.hpp"

namespace {

constexpr uint16_t DOS_DATE = ((1995 - 1980) << 9) | (6 << 5) | 15;
constexpr uint16_t DOS_TIME = 12 << 11;
constexpr uint32_t UNIX_FILE = 0100644;
constexpr uint32_t UNIX_LINK = 0120777;
constexpr uint32_t ZOO_TAG = 0xFDC4A7DCu;

std::string le16(uint32_t value) { return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)}; }

std::string le32(uint32_t value) { return le16(value & 0xFFFF) + le16(value >> 16); }

std::string byte(uint32_t value) { return std::string(1, static_cast<char>(value & 0xFF)); }

uint16_t teledisk_crc(const std::string& bytes) {
  uint16_t crc = 0;
  for (unsigned char ch : bytes) {
    crc ^= static_cast<uint16_t>(ch << 8);
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0xA097) : static_cast<uint16_t>(crc << 1);
    }
  }
  return crc;
}

std::string zip_local(const TestMember& member) {
  return "PK\x03\x04" + le16(10) + le16(0) + le16(0) + le16(DOS_TIME) + le16(DOS_DATE) +
         le32(test_crc32(member.data)) + le32(member.data.size()) + le32(member.data.size()) +
         le16(member.name.size()) + le16(0) + member.name + member.data;
}

std::string zip_central(const TestMember& member, uint32_t offset) {
  uint32_t mode = member.link ? UNIX_LINK : UNIX_FILE;
  return "PK\x01\x02" + le16(0x031E) + le16(10) + le16(0) + le16(0) + le16(DOS_TIME) + le16(DOS_DATE) +
         le32(test_crc32(member.data)) + le32(member.data.size()) + le32(member.data.size()) +
         le16(member.name.size()) + le16(0) + le16(0) + le16(0) + le16(0) + le32(mode << 16) + le32(offset) +
         member.name;
}

std::string arj_header(const std::string& basic, const std::string& extended = "") {
  std::string chain = extended.empty() ? "" : le16(extended.size()) + extended + le32(test_crc32(extended));
  return "\x60\xEA" + le16(basic.size()) + basic + le32(test_crc32(basic)) + chain + le16(0);
}

std::string arj_main_header() {
  std::string basic = byte(30) + byte(11) + byte(1) + byte(0) + byte(0) + byte(0) + byte(2) + byte(0) +
                      le32((DOS_DATE << 16) | DOS_TIME) + le32((DOS_DATE << 16) | DOS_TIME) + le32(0) + le32(0) +
                      le16(0) + le16(0) + byte(0) + byte(0) + "TEST.ARJ" + std::string(1, '\0') + std::string(1, '\0');
  return arj_header(basic);
}

// As arj's Unix port stores a hard link (kind 1) or a symbolic link (kind 2): made on Unix,
// no data, and a "U" extended header holding the kind and the target.
std::string arj_unix_special(const std::string& name, const std::string& target, int file_type, int kind) {
  std::string basic = byte(30) + byte(11) + byte(11) + byte(2) + byte(0x10) + byte(0) + byte(file_type) + byte(0) +
                      le32((DOS_DATE << 16) | DOS_TIME) + le32(0) + le32(0) + le32(0) + le16(0) + le16(0x11A4) +
                      le16(0) + name + std::string(1, '\0') + std::string(1, '\0');
  std::string extended = "U" + byte(0) + byte((kind << 5) | (target.size() & 0x1F)) + target;
  return arj_header(basic, extended);
}

std::string arj_member(const TestMember& member) {
  if (member.link) return arj_unix_special(member.name, member.data, ARJ_UNIX_SPECIAL, ARJ_HARD_LINK);
  std::string basic = byte(30) + byte(11) + byte(1) + byte(0) + byte(0) + byte(0) + byte(0) + byte(0) +
                      le32((DOS_DATE << 16) | DOS_TIME) + le32(member.data.size()) + le32(member.data.size()) +
                      le32(test_crc32(member.data)) + le16(0) + le16(0x20) + le16(0) + member.name +
                      std::string(1, '\0') + std::string(1, '\0');
  return arj_header(basic) + member.data;
}

// Level 0 as LHA wrote it under DOS: '\\' between the parts of a path.
std::string lzh_level0(const TestMember& member) {
  std::string name = member.name;
  for (char& ch : name) ch = ch == '/' ? '\\' : ch;
  std::string body = "-lh0-" + le32(member.data.size()) + le32(member.data.size()) +
                     le32((DOS_DATE << 16) | DOS_TIME) + byte(0x20) + byte(0) + byte(name.size()) + name +
                     le16(test_crc16(member.data));
  unsigned sum = 0;
  for (unsigned char ch : body) sum += ch;
  return byte(body.size()) + byte(sum) + body + member.data;
}

// Level 1: the directory part, when there is one, goes into an extended header.
std::string lzh_level1(const TestMember& member) {
  size_t cut = member.name.find_last_of('/');
  std::string name = cut == std::string::npos ? member.name : member.name.substr(cut + 1);
  std::string extension;
  if (cut != std::string::npos) {
    std::string directory = member.name.substr(0, cut) + "\xFF";
    extension = byte(0x02) + directory + le16(0);
  }
  std::string first_size = extension.empty() ? le16(0) : le16(extension.size());
  std::string body = "-lh0-" + le32(member.data.size() + extension.size()) + le32(member.data.size()) +
                     le32((DOS_DATE << 16) | DOS_TIME) + byte(0x20) + byte(1) + byte(name.size()) + name +
                     le16(test_crc16(member.data)) + "M" + first_size;
  unsigned sum = 0;
  for (unsigned char ch : body) sum += ch;
  return byte(body.size()) + byte(sum) + body + extension + member.data;
}

std::string lzh_extension(uint8_t type, const std::string& data) {
  std::string extension = byte(type) + data;
  return le16(extension.size() + 2) + extension;
}

// Level 2: every extension is led by its size; the common one holds the header CRC, the
// directory part of a path has one of its own.
std::string lzh_level2(const TestMember& member) {
  std::string method = member.link ? "-lhd-" : "-lh0-";
  std::string data = member.link ? "" : member.data;
  size_t cut = member.name.find_last_of('/');
  std::string name = cut == std::string::npos ? member.name : member.name.substr(cut + 1);
  if (member.link) name += "|" + member.data;
  std::string extensions = lzh_extension(0x00, le16(0)) + lzh_extension(0x01, name);
  if (cut != std::string::npos) extensions += lzh_extension(0x02, member.name.substr(0, cut) + "\xFF");
  if (member.link) extensions += lzh_extension(0x50, le16(UNIX_LINK));
  extensions += le16(0);
  std::string base = method + le32(data.size()) + le32(data.size()) + le32(800000000) + byte(0x20) + byte(2) +
                     le16(test_crc16(data)) + "U";
  // A header whose size ends in a 0 byte would read as the end mark: LHA pads it, so do we.
  std::string header = le16(0) + base + extensions;
  if ((header.size() & 0xFF) == 0) header += std::string(1, '\0');
  header.replace(0, 2, le16(header.size()));
  uint16_t crc = test_crc16(header);
  header.replace(27, 2, le16(crc));
  return header + data;
}

std::string arc_member(const TestMember& member) {
  std::string name = member.name.substr(0, 12);
  name.resize(13, '\0');
  return "\x1A" + byte(2) + name + le32(member.data.size()) + le16(DOS_DATE) + le16(DOS_TIME) +
         le16(test_crc16(member.data)) + le32(member.data.size()) + member.data;
}

std::string zoo_variable_part(const TestMember& member) {
  size_t cut = member.name.find_last_of('/');
  std::string name = cut == std::string::npos ? member.name : member.name.substr(cut + 1);
  std::string directory = cut == std::string::npos ? "" : member.name.substr(0, cut);
  return byte(name.size()) + byte(directory.size()) + name + directory + le16(0) + std::string(3, '\0') +
         le16(0) + le16(0);
}

bool needs_long_name(const std::string& name) {
  return name.find('/') != std::string::npos || name.size() > 12;
}

std::string zoo_entry(const TestMember& member, uint32_t next, uint32_t data_offset) {
  std::string short_name = member.name.substr(0, 12);
  short_name.resize(13, '\0');
  bool type2 = needs_long_name(member.name);
  std::string entry = le32(ZOO_TAG) + byte(type2 ? 2 : 1) + byte(0) + le32(next) + le32(data_offset) +
                      le16(DOS_DATE) + le16(DOS_TIME) + le16(test_crc16(member.data)) + le32(member.data.size()) +
                      le32(member.data.size()) + byte(1) + byte(0) + byte(0) + byte(0) + le32(0) + le16(0) +
                      short_name;
  if (!type2) return entry;
  std::string variable = zoo_variable_part(member);
  return entry + le16(variable.size()) + byte(127) + le16(0) + variable;
}

std::string td0_sector_data(const TestSector& sector) {
  std::string payload;
  if (sector.encoding == 0) payload = byte(0) + sector.data;
  if (sector.encoding == 1) payload = byte(1) + le16(sector.data.size() / 2) + sector.data.substr(0, 2);
  if (sector.encoding == 2) payload = byte(2) + byte(3) + byte(sector.data.size() / 8) + sector.data.substr(0, 8);
  return le16(payload.size()) + payload;
}

int size_code(size_t size) {
  int code = 0;
  while ((size_t{128} << code) < size) ++code;
  return code;
}

std::string td0_track(const TestTrack& track) {
  std::string header = byte(track.sectors.size()) + byte(track.cylinder) + byte(track.head);
  std::string bytes = header + byte(teledisk_crc(header));
  for (const TestSector& sector : track.sectors) {
    bytes += byte(track.cylinder) + byte(track.head) + byte(sector.number) + byte(size_code(sector.data.size())) +
             byte(0) + byte(teledisk_crc(sector.data)) + td0_sector_data(sector);
  }
  return bytes;
}

}  // namespace

uint32_t test_crc32(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char ch : bytes) {
    crc ^= ch;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ ((crc & 1) ? 0xEDB88320u : 0);
  }
  return ~crc;
}

uint16_t test_crc16(const std::string& bytes) {
  uint16_t crc = 0;
  for (unsigned char ch : bytes) {
    crc ^= ch;
    for (int bit = 0; bit < 8; ++bit) crc = static_cast<uint16_t>((crc >> 1) ^ ((crc & 1) ? 0xA001 : 0));
  }
  return crc;
}

std::string zip_bytes(const std::vector<TestMember>& members, const std::string& comment) {
  std::string locals, central;
  for (const TestMember& member : members) {
    central += zip_central(member, locals.size());
    locals += zip_local(member);
  }
  return locals + central + "PK\x05\x06" + le16(0) + le16(0) + le16(members.size()) + le16(members.size()) +
         le32(central.size()) + le32(locals.size()) + le16(comment.size()) + comment;
}

std::string zip_bytes_for_unzip(const std::vector<TestMember>& members) {
  std::vector<TestMember> with_link = members;
  with_link.push_back({"TOOL.LNK", members.empty() ? std::string("NONE") : members.front().name, true});
  return zip_bytes(with_link);
}

std::string arj_bytes(const std::vector<TestMember>& members) {
  std::vector<std::string> made;
  for (const TestMember& member : members) made.push_back(arj_member(member));
  return arj_archive(made);
}

std::string arj_archive(const std::vector<std::string>& members) {
  std::string bytes = arj_main_header();
  for (const std::string& member : members) bytes += member;
  return bytes + "\x60\xEA" + le16(0);
}

std::string arj_special_member(const std::string& name, const std::string& target, int file_type, int kind) {
  return arj_unix_special(name, target, file_type, kind);
}

std::string lzh_bytes(const std::vector<TestMember>& members, int level) {
  std::string bytes;
  for (const TestMember& member : members) {
    bytes += level == 0 ? lzh_level0(member) : level == 1 ? lzh_level1(member) : lzh_level2(member);
  }
  return bytes + std::string(1, '\0');
}

std::string arc_bytes(const std::vector<TestMember>& members) {
  std::string bytes;
  for (const TestMember& member : members) bytes += arc_member(member);
  return bytes + "\x1A" + byte(0);
}

std::string zoo_bytes(const std::vector<TestMember>& members) {
  constexpr uint32_t START = 42;
  std::string bytes = std::string("ZOO 2.10 Archive.\x1A").append(2, '\0') + le32(ZOO_TAG) + le32(START) +
                      le32(static_cast<uint32_t>(-static_cast<int32_t>(START))) + byte(2) + byte(0) + byte(1) +
                      le32(0) + le16(0) + byte(0);
  for (const TestMember& member : members) {
    size_t entry_size = zoo_entry(member, 0, 0).size();
    uint32_t data_offset = static_cast<uint32_t>(bytes.size() + entry_size);
    bytes += zoo_entry(member, data_offset + member.data.size(), data_offset) + member.data;
  }
  return bytes + zoo_entry({"", ""}, 0, 0);  // the entry whose link is zero ends the chain
}

std::string td0_bytes(const std::vector<TestTrack>& tracks, const std::string& comment, bool compressed) {
  std::string header = std::string(compressed ? "td" : "TD") + byte(0) + byte(0x41) + byte(0x15) + byte(0) +
                       byte(3) + byte(comment.empty() ? 0 : 0x80) + byte(0) + byte(1);
  std::string bytes = header + le16(teledisk_crc(header));  // the records follow, packed or not
  if (!comment.empty()) {
    std::string body = le16(comment.size()) + byte(95) + byte(5) + byte(15) + byte(12) + byte(0) + byte(0) + comment;
    bytes += le16(teledisk_crc(body)) + body;
  }
  std::string records = bytes.substr(12);
  for (const TestTrack& track : tracks) records += td0_track(track);
  records += byte(0xFF);
  return bytes.substr(0, 12) + (compressed ? teledisk_pack(records) : records);
}

namespace {

constexpr size_t TAR_BLOCK = 512;

void put_field(std::string& header, size_t at, size_t size, const std::string& text) {
  header.replace(at, std::min(size, text.size()), text.substr(0, size));
}

std::string octal(uint64_t value, size_t digits) {
  std::string text(digits, '0');
  for (size_t i = digits; i-- > 0; value /= 8) text[i] = static_cast<char>('0' + value % 8);
  return text;
}

std::string padded_to_block(std::string bytes) {
  bytes.resize((bytes.size() + TAR_BLOCK - 1) / TAR_BLOCK * TAR_BLOCK, '\0');
  return bytes;
}

}  // namespace

std::string tar_entry(const std::string& name, const std::string& data, char type, const std::string& link_target) {
  std::string header(TAR_BLOCK, '\0');
  std::string stored = name.size() > 100 ? name.substr(name.size() - 100) : name;
  put_field(header, 0, 100, stored);
  put_field(header, 100, 8, octal(type == '5' ? 0755 : 0644, 7));
  put_field(header, 108, 8, octal(0, 7));
  put_field(header, 116, 8, octal(0, 7));
  bool has_data = type == '0';
  put_field(header, 124, 12, octal(has_data ? data.size() : 0, 11));
  put_field(header, 136, 12, octal(1700000000, 11));
  header[156] = type;
  put_field(header, 157, 100, link_target);
  put_field(header, 257, 8, std::string("ustar\0" "00", 8));
  put_field(header, 148, 8, "        ");
  unsigned sum = 0;
  for (unsigned char ch : header) sum += ch;
  put_field(header, 148, 8, octal(sum, 6) + std::string("\0 ", 2));
  return header + (has_data ? padded_to_block(data) : std::string());
}

std::string tar_end() { return std::string(2 * TAR_BLOCK, '\0'); }

std::string tar_bytes(const std::vector<TestMember>& members) {
  std::string archive;
  for (const TestMember& member : members) {
    archive += member.link ? tar_entry(member.name, "", '2', member.data) : tar_entry(member.name, member.data);
  }
  return archive + tar_end();
}
