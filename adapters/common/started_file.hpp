#pragma once
// The file this program was started as.
#include <string>

namespace adapters {

// The path the program's file was started by, as given to the kernel: a link's own name,
// not the file it leads to; "" when the kernel does not say.
std::string started_file_path();

}  // namespace adapters
