#include "adapters/archive/lh5_block_writer.hpp"

#include <bit>

#include "adapters/archive/huffman_code.hpp"

namespace adapters {

namespace {

// Codes of a block's table of lengths: a zero run of 1 or 2 is 0 each, of 3 to 18 is 1 and
// 4 bits, of 20 and more is 2 and 9 bits; a length k is k + 2.
constexpr int T_ZERO = 0;
constexpr int T_SHORT_RUN = 1;
constexpr int T_LONG_RUN = 2;
constexpr size_t SHORT_RUN_MAX = 18;
constexpr size_t LONG_RUN_MIN = 20;
// After the third length-code length, 2 bits tell how many zeros follow (up to 3).
constexpr int T_SPECIAL = 3;
// A length up to 6 is 3 bits; a longer one is 7 written as 111, then a 1 for each step
// past 7, then a 0.
constexpr int PT_SHORT_MAX = 6;

struct Table {
  std::vector<uint8_t> lengths;
  std::vector<uint16_t> codes;
  int single = -1;  // the one symbol used, when the table has no codes
};

void put_bits(Lh5BlockWriter& writer, int count, uint32_t value, std::string& out) {
  writer.bits = (writer.bits << count) | (value & ((uint64_t{1} << count) - 1));
  writer.bit_count += count;
  while (writer.bit_count >= 8) {
    writer.bit_count -= 8;
    out += static_cast<char>(writer.bits >> writer.bit_count);
  }
}

Table make_table(const uint32_t* counts, int size) {
  Table table;
  table.lengths = huffman_lengths(std::span<const uint32_t>(counts, size), HUFFMAN_MAX_LENGTH);
  canonical_codes(table.lengths, table.codes);
  int used = 0;
  for (int i = 0; i < size; ++i) {
    if (counts[i] != 0) {
      ++used;
      table.single = i;
    }
  }
  if (used > 1) table.single = -1;
  if (used == 0) table.single = 0;
  return table;
}

void put_code(Lh5BlockWriter& writer, const Table& table, int symbol, std::string& out) {
  if (table.single < 0) put_bits(writer, table.lengths[symbol], table.codes[symbol], out);
}

// The count of lengths up to the last non-zero one.
int used_length_count(const std::vector<uint8_t>& lengths) {
  int count = static_cast<int>(lengths.size());
  while (count > 0 && lengths[count - 1] == 0) --count;
  return count;
}

// Writes a table of position or length-code lengths; special is T_SPECIAL or -1.
void put_pt_lengths(Lh5BlockWriter& writer, const Table& table, int count_bits, int special, std::string& out) {
  if (table.single >= 0) {
    put_bits(writer, count_bits, 0, out);
    put_bits(writer, count_bits, table.single, out);
    return;
  }
  int count = used_length_count(table.lengths);
  put_bits(writer, count_bits, count, out);
  for (int i = 0; i < count;) {
    int length = table.lengths[i++];
    if (length <= PT_SHORT_MAX) {
      put_bits(writer, 3, length, out);
    } else {
      put_bits(writer, length - 3, (1u << (length - 3)) - 2, out);
    }
    if (i == special) {
      int zeros = 0;
      while (i < count && zeros < 3 && table.lengths[i] == 0) ++i, ++zeros;
      put_bits(writer, 2, zeros, out);
    }
  }
}

// Calls emit with each length-table code of the character-and-length lengths, and the
// run's extra bits where the code has them.
template <typename Emit>
void walk_c_lengths(const std::vector<uint8_t>& lengths, Emit emit) {
  int count = used_length_count(lengths);
  for (int i = 0; i < count;) {
    if (lengths[i] != 0) {
      emit(lengths[i++] + 2, 0, 0);
      continue;
    }
    size_t run = 0;
    while (i < count && lengths[i] == 0) ++i, ++run;
    if (run <= 2) {
      for (size_t k = 0; k < run; ++k) emit(T_ZERO, 0, 0);
    } else if (run <= SHORT_RUN_MAX) {
      emit(T_SHORT_RUN, 4, static_cast<uint32_t>(run - 3));
    } else if (run < LONG_RUN_MIN) {
      emit(T_ZERO, 0, 0);
      emit(T_SHORT_RUN, 4, static_cast<uint32_t>(SHORT_RUN_MAX - 3));
    } else {
      emit(T_LONG_RUN, LH5_CBIT, static_cast<uint32_t>(run - LONG_RUN_MIN));
    }
  }
}

void put_c_table(Lh5BlockWriter& writer, const Table& c_table, std::string& out) {
  if (c_table.single >= 0) {
    put_bits(writer, LH5_TBIT, 0, out);
    put_bits(writer, LH5_TBIT, 0, out);
    put_bits(writer, LH5_CBIT, 0, out);
    put_bits(writer, LH5_CBIT, c_table.single, out);
    return;
  }
  uint32_t t_counts[LH5_NT] = {};
  walk_c_lengths(c_table.lengths, [&](int code, int, uint32_t) { ++t_counts[code]; });
  Table t_table = make_table(t_counts, LH5_NT);
  put_pt_lengths(writer, t_table, LH5_TBIT, T_SPECIAL, out);
  put_bits(writer, LH5_CBIT, used_length_count(c_table.lengths), out);
  walk_c_lengths(c_table.lengths, [&](int code, int extra_bits, uint32_t extra) {
    put_code(writer, t_table, code, out);
    if (extra_bits != 0) put_bits(writer, extra_bits, extra, out);
  });
}

int position_code(uint16_t distance_less_one) {
  return distance_less_one == 0 ? 0 : std::bit_width(distance_less_one);
}

void put_codes(Lh5BlockWriter& writer, const Table& c_table, const Table& p_table, std::string& out) {
  size_t match = 0;
  for (uint16_t code : writer.codes) {
    put_code(writer, c_table, code, out);
    if (code < LH5_LITERALS) continue;
    uint16_t distance = writer.distances[match++];
    int p = position_code(distance);
    put_code(writer, p_table, p, out);
    if (p > 1) put_bits(writer, p - 1, distance - (1u << (p - 1)), out);
  }
}

}  // namespace

void add_literal(Lh5BlockWriter& writer, uint8_t byte) {
  writer.codes.push_back(byte);
  ++writer.c_counts[byte];
}

void add_match(Lh5BlockWriter& writer, size_t length, size_t distance) {
  uint16_t code = static_cast<uint16_t>(LH5_LITERALS + length - LH5_MIN_MATCH);
  writer.codes.push_back(code);
  ++writer.c_counts[code];
  writer.distances.push_back(static_cast<uint16_t>(distance - 1));
  ++writer.p_counts[position_code(static_cast<uint16_t>(distance - 1))];
}

void reset_blocks(Lh5BlockWriter& writer) {
  writer.codes.clear();
  writer.distances.clear();
  std::fill(std::begin(writer.c_counts), std::end(writer.c_counts), 0);
  std::fill(std::begin(writer.p_counts), std::end(writer.p_counts), 0);
  writer.bits = 0;
  writer.bit_count = 0;
}

bool block_full(const Lh5BlockWriter& writer) { return writer.codes.size() >= LH5_MAX_BLOCK_CODES; }

void flush_block(Lh5BlockWriter& writer, std::string& out) {
  if (writer.codes.empty()) return;
  Table c_table = make_table(writer.c_counts, LH5_NC);
  Table p_table = make_table(writer.p_counts, LH5_NP);
  put_bits(writer, 16, static_cast<uint32_t>(writer.codes.size()), out);
  put_c_table(writer, c_table, out);
  put_pt_lengths(writer, p_table, LH5_PBIT, -1, out);
  put_codes(writer, c_table, p_table, out);
  writer.codes.clear();
  writer.distances.clear();
  std::fill(std::begin(writer.c_counts), std::end(writer.c_counts), 0);
  std::fill(std::begin(writer.p_counts), std::end(writer.p_counts), 0);
}

void flush_last_block(Lh5BlockWriter& writer, std::string& out) {
  if (writer.codes.size() > 1) {
    Lh5BlockWriter last;
    uint16_t code = writer.codes.back();
    writer.codes.pop_back();
    --writer.c_counts[code];
    if (code >= LH5_LITERALS) {
      uint16_t distance = writer.distances.back();
      writer.distances.pop_back();
      --writer.p_counts[position_code(distance)];
      add_match(last, code - LH5_LITERALS + LH5_MIN_MATCH, distance + 1u);
    } else {
      add_literal(last, static_cast<uint8_t>(code));
    }
    flush_block(writer, out);
    writer.codes = last.codes;
    writer.distances = last.distances;
    std::copy(std::begin(last.c_counts), std::end(last.c_counts), writer.c_counts);
    std::copy(std::begin(last.p_counts), std::end(last.p_counts), writer.p_counts);
  }
  flush_block(writer, out);
  // The stream ends at the byte holding its last bit: 7-Zip checks that it used them all.
  if (writer.bit_count > 0) put_bits(writer, 8 - writer.bit_count, 0, out);
  writer.bits = 0;
}

}  // namespace adapters
