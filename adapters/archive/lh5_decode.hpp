#pragma once
// The -lh5- decoder, over packed bytes held in memory: it checks every table and distance,
// so damaged input gives an error, never a read outside the input or the output.
#include <cstdint>
#include <string>

namespace adapters {

// Appends the original_size bytes that the packed bytes decode to; false with the reason
// when the stream is damaged or ends early.
bool lh5_decode(const std::string& packed, uint64_t original_size, std::string& out, std::string& problem);

}  // namespace adapters
