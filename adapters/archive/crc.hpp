#pragma once
// The check sums of the archive formats.
#include <cstddef>
#include <cstdint>

namespace adapters {

// CRC-16 of ARC, LHA and ZOO (polynomial 0xA001 reflected, start 0).
uint16_t crc16_arc(const uint8_t* data, size_t length, uint16_t crc = 0);
// CRC-16 of Teledisk images (polynomial 0xA097, not reflected, start 0).
uint16_t crc16_teledisk(const uint8_t* data, size_t length, uint16_t crc = 0);
// CRC-32 of ZIP and ARJ (polynomial 0xEDB88320 reflected), as stored.
uint32_t crc32_zip(const uint8_t* data, size_t length);

}  // namespace adapters
