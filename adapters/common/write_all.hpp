#pragma once
// Writing a whole buffer to a descriptor.
#include <string>

namespace adapters {

// Writes every byte, again after an interruption; false on a write error.
bool write_all(int fd, const std::string& bytes);

}  // namespace adapters
