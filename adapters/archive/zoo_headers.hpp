#pragma once
// The header blocks of a ZOO archive as zoo 2.10 writes them: the archive header with its
// text, tag and offset of the first entry, and the chain of type 2 directory entries, each
// before its member's data and naming where the next entry starts. An entry whose link is
// zero ends the chain.
#include <cstddef>
#include <cstdint>
#include <string>

namespace adapters {

constexpr uint32_t ZOO_ARCHIVE_TAG = 0xFDC4A7DCu;
constexpr size_t ZOO_ARCHIVE_HEADER_SIZE = 42;
// The fixed part (51), the type 2 part (5) and a variable part with no long name (10).
constexpr size_t ZOO_ENTRY_SIZE = 66;
constexpr uint8_t ZOO_STORED = 0;
constexpr uint8_t ZOO_LZW = 1;

struct ZooEntry {
  uint8_t method = ZOO_STORED;
  uint32_t next = 0;       // where the next entry starts; 0 in the entry ending the chain
  uint32_t offset = 0;     // where the member's data starts
  uint16_t dos_date = 0;
  uint16_t dos_time = 0;
  uint16_t crc = 0;        // CRC-16 of the original bytes
  uint32_t original_size = 0;
  uint32_t packed_size = 0;
  std::string name;        // 8.3, at most 12 characters
};

std::string zoo_archive_header();
// The entry's ZOO_ENTRY_SIZE bytes, its own CRC included.
std::string zoo_entry_bytes(const ZooEntry& entry);

}  // namespace adapters
