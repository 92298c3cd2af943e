/*
 * Rebuilds the encoder's dictionary from the codes themselves while unpacking. Each code for data
 * appends one string and, except right after a clear code, defines one entry: the previous string
 * plus the first byte of this one. The entry count also sets the width of the next read, so a
 * miscount would misalign all that follows.
 */
#include "adapters/archive/lzw_decode.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "adapters/archive/lzw_codes.hpp"

namespace adapters {

namespace {

struct BitReader {
  const std::string& bytes;
  size_t bit_at = 0;
};

// Gathers bits low end first: a 9-bit 256 is the bytes 00 01, its ninth bit being the low bit of
// the second byte.
bool read_code(BitReader& reader, int width, uint32_t& code) {
  if (reader.bit_at + width > reader.bytes.size() * 8) return false;
  code = 0;
  for (int i = 0; i < width; ++i, ++reader.bit_at) {
    unsigned byte = static_cast<unsigned char>(reader.bytes[reader.bit_at / 8]);
    code |= ((byte >> (reader.bit_at % 8)) & 1u) << i;
  }
  return true;
}

struct Dictionary {
  std::vector<uint16_t> prefix = std::vector<uint16_t>(LZW_TABLE_SIZE);
  std::vector<uint8_t> suffix = std::vector<uint8_t>(LZW_TABLE_SIZE);
  uint32_t next_free = LZW_FIRST_FREE;
};

// Appends the string of the code; its first byte in first.
void append_string(const Dictionary& d, uint32_t code, std::string& out, uint8_t& first) {
  size_t start = out.size();
  // Ends because an entry's prefix is a lower code than its own, down to a plain byte. The bytes
  // come out last first, hence the reversal.
  while (code >= LZW_FIRST_FREE) {
    out.push_back(static_cast<char>(d.suffix[code]));
    code = d.prefix[code];
  }
  out.push_back(static_cast<char>(code));
  first = static_cast<uint8_t>(code);
  std::reverse(out.begin() + static_cast<std::ptrdiff_t>(start), out.end());
}

bool fail(std::string& problem, const std::string& why) {
  problem = why;
  return false;
}

}  // namespace

bool lzw_decode(const std::string& packed, std::string& out, size_t max_size, std::string& problem) {
  BitReader reader{packed};
  Dictionary d;
  out.clear();
  int64_t old_code = -1;
  uint8_t first = 0;
  for (;;) {
    uint32_t code;
    if (!read_code(reader, lzw_code_width(d.next_free), code)) return fail(problem, "no end code");
    if (code == LZW_END) return true;
    if (code == LZW_CLEAR) {
      // Old entries stay in the tables; the bound check below keeps them out of reach.
      d.next_free = LZW_FIRST_FREE;
      if (!read_code(reader, LZW_MIN_BITS, code) || code > 255) return fail(problem, "no byte after a clear code");
      out.push_back(static_cast<char>(code));
      first = static_cast<uint8_t>(code);
      old_code = code;
    } else {
      if (old_code < 0) return fail(problem, "the data does not open with a clear code");
      if (code > d.next_free || code == LZW_CLEAR || code == LZW_END) return fail(problem, "code beyond the dictionary");
      if (d.next_free >= LZW_TABLE_SIZE) return fail(problem, "dictionary overflow");
      // "aaa" packs as 256, 97, 258, 257: here 258 arrives while it is still the next free entry.
      if (code == d.next_free) {
        // The string being defined: the previous string and its own first byte.
        append_string(d, static_cast<uint32_t>(old_code), out, first);
        out.push_back(static_cast<char>(first));
      } else {
        append_string(d, code, out, first);
      }
      d.prefix[d.next_free] = static_cast<uint16_t>(old_code);
      d.suffix[d.next_free] = first;
      ++d.next_free;
      old_code = code;
    }
    // Tested after each append, so out can pass max_size by up to one string before the failure.
    if (out.size() > max_size) return fail(problem, "more data than the size given");
  }
}

}  // namespace adapters
