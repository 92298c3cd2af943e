#pragma once
// Unpacking ZOO's LZW (method 1), the mirror of lzw_encode: the archives we write are read
// back with it.
#include <cstddef>
#include <string>

namespace adapters {

// Unpacks the whole stream into out. False with a reason for a stream that does not open
// with a clear code, a code beyond the dictionary, a missing end code, or more than
// max_size bytes of output.
bool lzw_decode(const std::string& packed, std::string& out, size_t max_size, std::string& problem);

}  // namespace adapters
