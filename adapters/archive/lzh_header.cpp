/*
 * Builds the header as a string, appending the fields in file order behind two placeholder bytes
 * that get the size and check sum once the rest is known.
 */
#include "adapters/archive/lzh_header.hpp"

namespace adapters {

namespace {

constexpr uint8_t LEVEL_1 = 1;
constexpr size_t SUM_START = 2;  // the check sum covers the bytes after size and sum

// Shifts give the low byte first whatever the host's byte order.
void put_le16(std::string& bytes, uint16_t value) {
  bytes += static_cast<char>(value & 0xFF);
  bytes += static_cast<char>(value >> 8);
}

void put_le32(std::string& bytes, uint32_t value) {
  put_le16(bytes, static_cast<uint16_t>(value & 0xFFFF));
  put_le16(bytes, static_cast<uint16_t>(value >> 16));
}

}  // namespace

std::string lzh_level1_header(const LzhEntry& entry) {
  std::string bytes(SUM_START, '\0');
  bytes += entry.method;
  put_le32(bytes, entry.packed_size);
  put_le32(bytes, entry.original_size);
  put_le16(bytes, entry.dos_time);
  put_le16(bytes, entry.dos_date);
  bytes += static_cast<char>(LZH_ATTRIBUTE_ARCHIVE);
  bytes += static_cast<char>(LEVEL_1);
  bytes += static_cast<char>(entry.name.size());
  bytes += entry.name;
  put_le16(bytes, entry.crc);
  bytes += LZH_OS_MSDOS;
  put_le16(bytes, 0);  // no extended header follows
  uint8_t sum = 0;
  for (size_t i = SUM_START; i < bytes.size(); ++i) sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(bytes[i]));
  // The 25 fixed bytes include a five-character method: a 12-byte name gives 37, and the longest
  // allowed, 230, gives 255, the most this byte can hold.
  bytes[0] = static_cast<char>(bytes.size() - SUM_START);
  bytes[1] = static_cast<char>(sum);
  return bytes;
}

}  // namespace adapters
