#pragma once
// The code space of ZOO's LZW (method 1): codes of 9 to 13 bits packed from the low bit
// up; 256 clears the dictionary, 257 ends the data, new strings take 258 onwards. A code
// is as wide as the smallest width that holds the next entry the decoder will make.
#include <cstdint>

namespace adapters {

constexpr uint32_t LZW_CLEAR = 256;
constexpr uint32_t LZW_END = 257;
constexpr uint32_t LZW_FIRST_FREE = 258;
constexpr int LZW_MIN_BITS = 9;
constexpr int LZW_MAX_BITS = 13;
constexpr uint32_t LZW_TABLE_SIZE = 1u << LZW_MAX_BITS;

// The width of the next code while the decoder's next free entry is next_free.
inline int lzw_code_width(uint32_t next_free) {
  int width = LZW_MIN_BITS;
  while (width < LZW_MAX_BITS && next_free >= (1u << width)) ++width;
  return width;
}

}  // namespace adapters
