#pragma once
// Messages of an adapter on standard error, each line led by the DOS program's name.
#include <cstdint>
#include <string>

namespace adapters {

// The DOS program's name used in messages ("PKUNZIP").
void set_program_name(const std::string& name);
// Writes "NAME: text" and a newline to standard error, the text's control characters
// escaped: a member name, a caller name or a tool's line can neither drive the terminal
// nor start a line of its own.
void note(const std::string& text);
// The text of the last note written so far, unescaped; "" before the first.
const std::string& last_note();
// The number in decimal with its digits grouped by threes ("1,073,741,824"), for sizes
// an operator reads.
std::string grouped_number(uint64_t number);

}  // namespace adapters
