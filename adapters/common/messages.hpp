#pragma once
// Messages of an adapter on standard error, each line led by the DOS program's name.
#include <string>

namespace adapters {

// The DOS program's name used in messages ("PKUNZIP").
void set_program_name(const std::string& name);
// Writes "NAME: text" and a newline to standard error.
void note(const std::string& text);

}  // namespace adapters
