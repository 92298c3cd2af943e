#pragma once
// Packing bytes with ZOO's LZW (method 1), a piece at a time in bounded memory. The
// stream opens with a clear code; when the dictionary is full a clear code starts it
// afresh. The decoder makes each entry one code later than the encoder, so the code
// widths follow the decoder's count.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace adapters {

struct LzwEncoder {
  std::vector<uint32_t> slot_keys;   // hashed (prefix << 8 | byte) + 1; 0 marks a free slot
  std::vector<uint16_t> slot_codes;  // the entry's code
  uint32_t next_code = 0;            // the next entry this encoder makes
  uint32_t decoder_next = 0;         // the next entry the decoder makes
  bool after_clear = false;          // the decoder makes no entry for the first code after a clear
  int32_t prefix = -1;               // the code of the string matched so far; -1 before any byte
  uint64_t bits = 0;                 // packed bits not yet a whole byte
  int bit_count = 0;
  std::string out;                   // packed bytes for the caller to take (and clear)
};

void lzw_encode_start(LzwEncoder& encoder);
// Appends the packed form of the bytes, as far as it is settled, to encoder.out.
void lzw_encode(LzwEncoder& encoder, const uint8_t* data, size_t size);
// Appends the last code, the end code and the last partial byte.
void lzw_encode_finish(LzwEncoder& encoder);

}  // namespace adapters
