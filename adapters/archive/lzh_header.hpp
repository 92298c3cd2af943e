#pragma once
// LZH member headers of level 1, as DOS LHA 2 writes them by default: the name without
// directories, the DOS date, time and attribute, the CRC-16 of the original bytes, OS id
// 'M' and no extended headers.
#include <cstddef>
#include <cstdint>
#include <string>

namespace adapters {

constexpr uint8_t LZH_ATTRIBUTE_ARCHIVE = 0x20;
constexpr char LZH_OS_MSDOS = 'M';
// The header's size is one byte and counts 25 bytes besides the name.
constexpr size_t LZH_LEVEL1_NAME_MAX = 255 - 25;

struct LzhEntry {
  std::string method;      // "-lh5-" or "-lh0-"
  std::string name;
  uint32_t packed_size = 0;
  uint32_t original_size = 0;
  uint16_t dos_time = 0;
  uint16_t dos_date = 0;
  uint16_t crc = 0;
};

// The header's bytes, with its check sum; the name must be at most LZH_LEVEL1_NAME_MAX.
std::string lzh_level1_header(const LzhEntry& entry);

}  // namespace adapters
