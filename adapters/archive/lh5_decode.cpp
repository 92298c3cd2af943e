/*
 * Unpacks an -lh5- stream by growing the output until original_size bytes have been added, reading
 * a new block's code count and tables whenever the last block's codes are used up. The tables must
 * be read in their fixed order, because the first one decodes the code lengths of the second. A
 * single BitReader carries the bit position through headers, codes and extra bits, as blocks need
 * not start on a byte boundary. Matches copy from the output itself, which serves as the window.
 */
#include "adapters/archive/lh5_decode.hpp"

#include <vector>

#include "adapters/archive/huffman_code.hpp"
#include "adapters/archive/lh5_format.hpp"

namespace adapters {

namespace {

struct BitReader {
  const std::string& bytes;
  size_t bit = 0;
  bool overrun = false;
};

uint32_t get_bits(BitReader& reader, int count) {
  uint32_t value = 0;
  for (int i = 0; i < count; ++i) {
    size_t byte = reader.bit / 8;
    // The 0 returned here looks like real data, so overrun tells the two apart; nothing clears it
    // again. The 0 also ends the loop of 1 bits in read_pt_table.
    if (byte >= reader.bytes.size()) {
      reader.overrun = true;
      return 0;
    }
    value = (value << 1) | ((static_cast<uint8_t>(reader.bytes[byte]) >> (7 - reader.bit % 8)) & 1);
    ++reader.bit;
  }
  return value;
}

// A table read from a block: canonical codes by length, or one symbol taking no bits.
struct DecodeTable {
  // -1 means that the arrays below are in use; otherwise this symbol is returned without reading a
  // bit.
  int single = -1;
  uint32_t first[HUFFMAN_MAX_LENGTH + 1] = {};   // the first code of each length
  uint32_t count[HUFFMAN_MAX_LENGTH + 1] = {};   // how many codes have each length
  uint32_t offset[HUFFMAN_MAX_LENGTH + 1] = {};  // where each length's symbols start
  std::vector<int> symbols;                      // by length, then symbol
};

// Needs a fresh table, since the counts are added to and first is set only while a count is 0.
// Lengths {2, 1, 0, 2} give symbols {1, 0, 3}, with offset[1] = 0 and offset[2] = 1. A table
// without any symbol is refused.
bool build_table(const std::vector<uint8_t>& lengths, DecodeTable& table) {
  std::vector<uint16_t> codes;
  if (!canonical_codes(lengths, codes)) return false;
  table.symbols.clear();
  for (int length = 1; length <= HUFFMAN_MAX_LENGTH; ++length) {
    table.offset[length] = static_cast<uint32_t>(table.symbols.size());
    for (size_t symbol = 0; symbol < lengths.size(); ++symbol) {
      if (lengths[symbol] != length) continue;
      if (table.count[length]++ == 0) table.first[length] = codes[symbol];
      table.symbols.push_back(static_cast<int>(symbol));
    }
  }
  return !table.symbols.empty();
}

// The next symbol, or -1 when the bits are no code of the table.
int decode_symbol(BitReader& reader, const DecodeTable& table) {
  if (table.single >= 0) return table.single;
  uint32_t code = 0;
  for (int length = 1; length <= HUFFMAN_MAX_LENGTH; ++length) {
    code = (code << 1) | get_bits(reader, 1);
    if (reader.overrun) return -1;
    // Codes of one length are consecutive, so the distance from the first indexes the symbols. The
    // lower bound is tested first because the subtraction is unsigned.
    if (table.count[length] != 0 && code >= table.first[length] && code - table.first[length] < table.count[length]) {
      return table.symbols[table.offset[length] + code - table.first[length]];
    }
  }
  return -1;
}

bool read_single(BitReader& reader, int count_bits, int size, DecodeTable& table) {
  table = DecodeTable{};
  table.single = static_cast<int>(get_bits(reader, count_bits));
  return table.single < size;
}

// A table of position or length-code lengths; special is the index after which 2 bits
// give a run of zeros, or -1.
bool read_pt_table(BitReader& reader, int size, int count_bits, int special, DecodeTable& table) {
  int count = static_cast<int>(get_bits(reader, count_bits));
  if (count == 0) return read_single(reader, count_bits, size, table);
  if (count > size) return false;
  std::vector<uint8_t> lengths(size, 0);
  for (int i = 0; i < count && !reader.overrun;) {
    // Lengths from 7 up go on in unary: 7, then the bits 110, make 9.
    uint32_t length = get_bits(reader, 3);
    if (length == 7) {
      while (get_bits(reader, 1) == 1 && !reader.overrun) {
        if (++length > HUFFMAN_MAX_LENGTH) return false;
      }
    }
    lengths[i++] = static_cast<uint8_t>(length);
    // i has already moved on, so special 3 means after the third length. The zeros may pass count
    // but not size, which is the end of the vector.
    if (i == special) {
      for (uint32_t zeros = get_bits(reader, 2); zeros > 0; --zeros) {
        if (i >= size) return false;
        lengths[i++] = 0;
      }
    }
  }
  // The block's tables are reused from block to block, and build_table adds to what it finds.
  table = DecodeTable{};
  return !reader.overrun && build_table(lengths, table);
}

bool read_c_table(BitReader& reader, const DecodeTable& t_table, DecodeTable& table) {
  int count = static_cast<int>(get_bits(reader, LH5_CBIT));
  if (count == 0) return read_single(reader, LH5_CBIT, LH5_NC, table);
  if (count > LH5_NC) return false;
  std::vector<uint8_t> lengths(LH5_NC, 0);
  for (int i = 0; i < count;) {
    int code = decode_symbol(reader, t_table);
    if (code < 0) return false;
    if (code > 2) {
      lengths[i++] = static_cast<uint8_t>(code - 2);
      continue;
    }
    // Codes 0 to 2 are runs of unused symbols: one, 3 to 18, or 20 to 531. Code 2 with extra bits
    // worth 5 skips 25. Any run moves i on, so the loop ends even when t_table takes no bits.
    uint32_t run = code == 0 ? 1 : code == 1 ? get_bits(reader, 4) + 3 : get_bits(reader, LH5_CBIT) + 20;
    if (i + run > static_cast<uint32_t>(LH5_NC)) return false;
    i += static_cast<int>(run);
  }
  table = DecodeTable{};
  return !reader.overrun && build_table(lengths, table);
}

struct Block {
  uint32_t codes_left = 0;
  DecodeTable c_table;
  DecodeTable p_table;
};

// A count of 0 is refused, as lh5_decode takes one off right after this and would wrap around.
bool read_block_start(BitReader& reader, Block& block) {
  block.codes_left = get_bits(reader, 16);
  DecodeTable t_table;
  return block.codes_left != 0 && read_pt_table(reader, LH5_NT, LH5_TBIT, 3, t_table) &&
         read_c_table(reader, t_table, block.c_table) &&
         read_pt_table(reader, LH5_NP, LH5_PBIT, -1, block.p_table);
}

// Copies a match; false when it reaches before the start or past the window.
bool copy_match(BitReader& reader, const Block& block, size_t length, uint64_t end, std::string& out,
                size_t start) {
  int p = decode_symbol(reader, block.p_table);
  if (p < 0) return false;
  // p gives the bit count of distance - 1, whose top bit is implied: p = 5 with extra bits worth 3
  // is 16 + 3 + 1 = 20.
  size_t distance = p <= 1 ? static_cast<size_t>(p) + 1 : (size_t{1} << (p - 1)) + get_bits(reader, p - 1) + 1;
  if (reader.overrun || distance > LH5_WINDOW || distance > out.size() - start) return false;
  // Byte by byte, because a match may overlap what it writes: distance 1 repeats the last byte. A
  // match running past the wanted size is cut off there.
  for (size_t i = 0; i < length && out.size() - start < end; ++i) out += out[out.size() - distance];
  return true;
}

}  // namespace

bool lh5_decode(const std::string& packed, uint64_t original_size, std::string& out, std::string& problem) {
  BitReader reader{packed};
  Block block;
  // Bytes already in out are neither counted nor within reach of a match.
  size_t start = out.size();
  while (out.size() - start < original_size) {
    if (block.codes_left == 0 && !read_block_start(reader, block)) {
      problem = "bad block header";
      return false;
    }
    --block.codes_left;
    int code = decode_symbol(reader, block.c_table);
    if (code < 0) {
      problem = "bad code";
      return false;
    }
    if (code < LH5_LITERALS) {
      out += static_cast<char>(code);
    } else if (!copy_match(reader, block, code - LH5_LITERALS + LH5_MIN_MATCH, original_size, out, start)) {
      problem = "bad match";
      return false;
    }
  }
  return true;
}

}  // namespace adapters
