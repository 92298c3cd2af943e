#pragma once
// Length-limited Huffman codes as LHA's -lh5- blocks use them: lengths from symbol counts,
// and the canonical codes both sides derive from the lengths alone.
#include <cstdint>
#include <span>
#include <vector>

namespace adapters {

constexpr int HUFFMAN_MAX_LENGTH = 16;

// The code length of every symbol for the counts, none longer than max_length. Unused
// symbols get 0; when fewer than two symbols are used every length is 0 (a block then
// names its one symbol outright).
std::vector<uint8_t> huffman_lengths(std::span<const uint32_t> counts, int max_length);
// The canonical code of every symbol with a non-zero length: shorter codes first, and
// within one length in symbol order. False when the lengths over-fill the code space.
bool canonical_codes(std::span<const uint8_t> lengths, std::vector<uint16_t>& codes);

}  // namespace adapters
