#pragma once
// The constants of LHA's -lh5- method, shared by its encoder and decoder: LZSS over an
// 8 KiB window, coded in blocks of static Huffman tables.
#include <cstddef>

namespace adapters {

constexpr size_t LH5_WINDOW = 8192;
constexpr size_t LH5_MIN_MATCH = 3;
constexpr size_t LH5_MAX_MATCH = 256;
constexpr int LH5_LITERALS = 256;
// Character-and-length codes: the 256 bytes, then one code for each match length.
constexpr int LH5_NC = LH5_LITERALS + LH5_MAX_MATCH - LH5_MIN_MATCH + 1;
// Position codes: 0 for distance 1, else the bit count of distance - 1.
constexpr int LH5_NP = 14;
// Codes of the table that codes the character-and-length code lengths.
constexpr int LH5_NT = 19;
constexpr int LH5_CBIT = 9;  // bits of a count of character-and-length lengths
constexpr int LH5_PBIT = 4;  // bits of a count of position lengths
constexpr int LH5_TBIT = 5;  // bits of a count of length-code lengths
constexpr size_t LH5_MAX_BLOCK_CODES = 8192;  // a block's code count is 16 bits

}  // namespace adapters
