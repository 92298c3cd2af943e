#pragma once
// Rewriting the board's user list so that it is always whole, for VALIDATE: the platform's
// rewrite, called off when the adapter is interrupted before the rename.
#include <string>

namespace adapters {

// platform's replace_file (see platform/replace_file.hpp), called off by an interrupt.
// False with a reason.
bool replace_file(const std::string& host_path, const std::string& bytes, std::string& problem);

}  // namespace adapters
