/*
 * Computes a CRC-16 with one table lookup a byte; passing the last result as crc continues the sum
 * over further data.
 */
#include "adapters/archive/crc16_table.hpp"

#include <array>

namespace {

constexpr std::array<uint16_t, 256> make_table() {
  std::array<uint16_t, 256> table{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    uint16_t crc = static_cast<uint16_t>(byte);
    // For byte 0x80 seven shifts leave 1, and the eighth gives 0xA001.
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
    table[byte] = crc;
  }
  return table;
}

constexpr std::array<uint16_t, 256> CRC_TABLE = make_table();

}  // namespace

uint16_t crc16_arc_table(const uint8_t* data, size_t length, uint16_t crc) {
  for (size_t i = 0; i < length; ++i) crc = static_cast<uint16_t>((crc >> 8) ^ CRC_TABLE[(crc ^ data[i]) & 0xFF]);
  return crc;
}
