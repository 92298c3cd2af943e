#include "tests/support/lzh_mirror.hpp"

#include "adapters/archive/lh5_decode.hpp"
#include "tests/support/adapters_archives.hpp"

using namespace adapters;

namespace {

uint32_t le(const std::string& bytes, size_t at, int width) {
  uint32_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

bool fault(std::string& problem, const std::string& why) {
  problem = why;
  return false;
}

// Reads the member whose header starts at offset and moves offset past its data.
bool read_member(const std::string& archive, size_t& offset, MirrorMember& member, std::string& problem) {
  size_t size = static_cast<uint8_t>(archive[offset]);
  if (size < 25 || offset + size + 2 > archive.size()) return fault(problem, "short header");
  std::string header = archive.substr(offset, size + 2);
  uint8_t sum = 0;
  for (size_t i = 2; i < header.size(); ++i) sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(header[i]));
  if (sum != static_cast<uint8_t>(header[1])) return fault(problem, "bad header check sum");
  if (header[20] != 1) return fault(problem, "not level 1");
  size_t name_length = static_cast<uint8_t>(header[21]);
  if (25 + name_length != size) return fault(problem, "header size does not fit the name");
  if (le(header, 22 + name_length + 3, 2) != 0) return fault(problem, "unexpected extended header");
  member.method = header.substr(2, 5);
  member.name = header.substr(22, name_length);
  member.dos_time = static_cast<uint16_t>(le(header, 15, 2));
  member.dos_date = static_cast<uint16_t>(le(header, 17, 2));
  member.attribute = static_cast<uint8_t>(header[19]);
  member.os_id = header[22 + name_length + 2];
  uint32_t packed = le(header, 7, 4), original = le(header, 11, 4);
  offset += header.size();
  if (offset + packed > archive.size()) return fault(problem, "truncated data");
  std::string data = archive.substr(offset, packed);
  offset += packed;
  if (member.method == "-lh0-") {
    if (packed != original) return fault(problem, "stored sizes differ");
    member.data = data;
  } else if (member.method != "-lh5-" || !lh5_decode(data, original, member.data, problem)) {
    return fault(problem, member.name + ": " + (problem.empty() ? "unknown method " + member.method : problem));
  }
  if (test_crc16(member.data) != le(header, 22 + name_length, 2)) return fault(problem, member.name + ": bad CRC");
  return true;
}

}  // namespace

bool read_lzh_mirror(const std::string& archive, std::vector<MirrorMember>& members, std::string& problem) {
  members.clear();
  size_t offset = 0;
  while (offset < archive.size() && archive[offset] != '\0') {
    MirrorMember member;
    if (!read_member(archive, offset, member, problem)) return false;
    members.push_back(member);
  }
  if (offset + 1 != archive.size()) return fault(problem, "no end mark, or bytes after it");
  return true;
}
