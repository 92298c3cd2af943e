#pragma once
// Teledisk 2.x "advanced compression": everything after the 12-byte image header is one
// LZSS stream (4 KiB window, matches of 3 to 60 bytes) whose symbols are coded with an
// adaptive Huffman tree, and whose match positions have a fixed prefix code for their
// upper 6 bits. The stream has no end mark: it ends with its bytes.
#include <cstddef>
#include <string>

namespace adapters {

// Expands the packed bytes into out, linear in the output; false when the output would
// grow past max_output (out then holds its first max_output bytes).
bool expand_teledisk(const std::string& packed, size_t max_output, std::string& out);

}  // namespace adapters
