#include "tests/support/zoo_read_back.hpp"

#include <cstdint>

#include "adapters/archive/lzw_decode.hpp"
#include "tests/support/adapters_archives.hpp"

using namespace adapters;

namespace {

constexpr uint32_t TAG = 0xFDC4A7DCu;
constexpr size_t HEADER_SIZE = 42;
constexpr size_t ENTRY_SIZE = 66;

uint32_t le(const std::string& bytes, size_t at, int width) {
  uint32_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

bool fail(std::string& problem, const std::string& why) {
  problem = why;
  return false;
}

bool check_archive_header(const std::string& bytes, std::string& problem) {
  if (bytes.size() < HEADER_SIZE) return fail(problem, "short archive");
  if (bytes.compare(0, 20, std::string("ZOO 2.10 Archive.\x1a\0\0", 20)) != 0) return fail(problem, "header text");
  if (le(bytes, 20, 4) != TAG || le(bytes, 24, 4) != HEADER_SIZE || le(bytes, 28, 4) != static_cast<uint32_t>(0u - HEADER_SIZE)) {
    return fail(problem, "header tag or start");
  }
  if (bytes[32] != 2 || bytes[33] != 0 || bytes[34] != 1) return fail(problem, "header version or type");
  return true;
}

// The entry's own CRC covers the entry with that field zero.
bool entry_crc_matches(std::string entry) {
  uint32_t stored = le(entry, 54, 2);
  entry[54] = entry[55] = '\0';
  return test_crc16(entry) == stored;
}

bool read_member(const std::string& bytes, const std::string& entry, ZooReadMember& member, std::string& problem) {
  member.method = static_cast<unsigned char>(entry[5]);
  uint32_t offset = le(entry, 10, 4), original = le(entry, 20, 4), packed = le(entry, 24, 4);
  member.name = entry.substr(38, 13);
  member.name.resize(member.name.find('\0'));
  if (offset + static_cast<uint64_t>(packed) > bytes.size()) return fail(problem, member.name + ": truncated");
  if (le(entry, 6, 4) != offset + packed) return fail(problem, member.name + ": next entry not after the data");
  std::string data = bytes.substr(offset, packed);
  if (member.method == 0) {
    member.data = data;
  } else if (member.method != 1 || !lzw_decode(data, member.data, original, problem)) {
    return fail(problem, member.name + ": " + (member.method == 1 ? problem : "method"));
  }
  if (member.method == 1 && packed >= original) return fail(problem, member.name + ": LZW that does not shrink");
  if (member.data.size() != original) return fail(problem, member.name + ": size");
  if (test_crc16(member.data) != le(entry, 18, 2)) return fail(problem, member.name + ": CRC");
  return true;
}

}  // namespace

bool read_back_zoo(const std::string& bytes, std::vector<ZooReadMember>& members, std::string& problem) {
  members.clear();
  if (!check_archive_header(bytes, problem)) return false;
  uint64_t at = HEADER_SIZE;
  for (;;) {
    if (at + ENTRY_SIZE > bytes.size()) return fail(problem, "truncated entry");
    std::string entry = bytes.substr(at, ENTRY_SIZE);
    if (le(entry, 0, 4) != TAG || entry[4] != 2 || le(entry, 51, 2) != 10 ||
        static_cast<unsigned char>(entry[53]) != 127) {
      return fail(problem, "entry tag, type or type 2 part");
    }
    if (!entry_crc_matches(entry)) return fail(problem, "entry CRC");
    if (le(entry, 6, 4) == 0) return at + ENTRY_SIZE == bytes.size() || fail(problem, "bytes after the last entry");
    ZooReadMember member;
    if (entry[28] != 1 || entry[29] != 0 || entry[30] != 0) return fail(problem, "version or deleted flag");
    if (!read_member(bytes, entry, member, problem)) return false;
    if (le(entry, 10, 4) != at + ENTRY_SIZE) return fail(problem, "data not right after its entry");
    members.push_back(member);
    at = le(entry, 6, 4);
  }
}
