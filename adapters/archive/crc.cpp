/*
 * Computes three check sums over byte buffers: one through a table built at compile time, two bit
 * by bit. The 16-bit sums take the previous result as crc, so data may come in pieces; the 32-bit
 * one needs it all in one call.
 */
#include "adapters/archive/crc.hpp"

#include <array>

namespace adapters {

namespace {

// The CRC-16 of each byte value, so that packing large members takes one step a byte.
constexpr std::array<uint16_t, 256> ARC_TABLE = [] {
  std::array<uint16_t, 256> table{};
  for (int value = 0; value < 256; ++value) {
    uint16_t crc = static_cast<uint16_t>(value);
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
    table[value] = crc;
  }
  return table;
}();

}  // namespace

uint16_t crc16_arc(const uint8_t* data, size_t length, uint16_t crc) {
  for (size_t i = 0; i < length; ++i) crc = static_cast<uint16_t>((crc >> 8) ^ ARC_TABLE[(crc ^ data[i]) & 0xFF]);
  return crc;
}

uint16_t crc16_teledisk(const uint8_t* data, size_t length, uint16_t crc) {
  for (size_t i = 0; i < length; ++i) {
    // The byte enters at the top because this sum shifts left: a lone byte 1 reaches 0x8000 after
    // seven shifts, and the eighth gives 0xA097.
    crc ^= static_cast<uint16_t>(data[i] << 8);
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0xA097) : static_cast<uint16_t>(crc << 1);
    }
  }
  return crc;
}

uint32_t crc32_zip(const uint8_t* data, size_t length) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < length; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  // The final complement undoes the all-ones start for empty input, which gives 0.
  return ~crc;
}

}  // namespace adapters
