#pragma once
// Writing -lh5- blocks: a run of literals and matches is collected, then written as one
// block with the Huffman tables made for it.
#include <cstdint>
#include <string>
#include <vector>

#include "adapters/archive/lh5_format.hpp"

namespace adapters {

struct Lh5BlockWriter {
  std::vector<uint16_t> codes;      // character-and-length codes of the block
  std::vector<uint16_t> distances;  // distance - 1 of each match, in order
  uint32_t c_counts[LH5_NC] = {};
  uint32_t p_counts[LH5_NP] = {};
  uint64_t bits = 0;  // bits not yet whole bytes, the oldest highest
  int bit_count = 0;
};

void add_literal(Lh5BlockWriter& writer, uint8_t byte);
void add_match(Lh5BlockWriter& writer, size_t length, size_t distance);
// Forgets the codes and bits of an abandoned stream.
void reset_blocks(Lh5BlockWriter& writer);
bool block_full(const Lh5BlockWriter& writer);
// Writes the collected codes as a block (none when nothing was collected) and starts anew.
void flush_block(Lh5BlockWriter& writer, std::string& out);
// Ends the stream: the last code goes alone into a block of its own, whose one-symbol
// tables take no bits per code, and the bits are padded to a whole byte. Readers that
// look a table's width ahead (unar) would otherwise run past the end on the last code.
void flush_last_block(Lh5BlockWriter& writer, std::string& out);

}  // namespace adapters
