#include "adapters/archive/lzh_macbinary.hpp"

#include <algorithm>

namespace adapters {

namespace {

constexpr size_t NAME_LENGTH_AT = 0x01;
constexpr size_t NAME_AT = 0x02;
constexpr size_t NAME_ROOM = 63;
constexpr size_t DATA_FORK_AT = 0x53;
constexpr size_t RESOURCE_FORK_AT = 0x57;
constexpr size_t MODIFIED_AT = 0x5f;
constexpr uint32_t MAC_EPOCH_OFFSET = 2082844800;  // seconds from 1904 to 1970
constexpr uint64_t BLOCK = 128;                    // each fork is padded to a block

// The ranges MacLHA leaves zero: the old version byte, two compatibility bytes, the
// comment length and the MacBinary II fields.
struct ZeroRange {
  size_t from;
  size_t to;  // one past the last byte
};
const ZeroRange ZERO_RANGES[] = {{0x00, 0x01}, {0x4a, 0x4b}, {0x52, 0x53}, {0x63, MACBINARY_HEADER_SIZE}};

uint32_t be32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

bool zero(const std::string& bytes, size_t from, size_t to) {
  return std::all_of(bytes.begin() + static_cast<long>(from), bytes.begin() + static_cast<long>(to),
                     [](char ch) { return ch == '\0'; });
}

}  // namespace

bool macbinary_fork_size(const std::string& first, const std::string& name, uint64_t declared, uint64_t& fork_size) {
  if (first.size() < MACBINARY_HEADER_SIZE) return false;
  for (const ZeroRange& range : ZERO_RANGES) {
    if (!zero(first, range.from, range.to)) return false;
  }
  size_t name_length = static_cast<uint8_t>(first[NAME_LENGTH_AT]);
  if (name_length > NAME_ROOM || name_length != name.size() || first.compare(NAME_AT, name_length, name) != 0 ||
      !zero(first, NAME_AT + name_length, NAME_AT + NAME_ROOM)) {
    return false;
  }
  uint64_t data_fork = be32(first, DATA_FORK_AT), resource_fork = be32(first, RESOURCE_FORK_AT);
  uint64_t whole = data_fork + resource_fork + MACBINARY_HEADER_SIZE;
  if ((whole + BLOCK - 1) / BLOCK * BLOCK != declared || be32(first, MODIFIED_AT) < MAC_EPOCH_OFFSET) return false;
  fork_size = data_fork > 0 ? data_fork : resource_fork;
  return true;
}

}  // namespace adapters
