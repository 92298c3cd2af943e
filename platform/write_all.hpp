#pragma once
// Writing a whole buffer to a descriptor.
#include <string_view>

// Writes every byte, again after an interruption; false on a write error.
bool write_all(int fd, std::string_view bytes);
