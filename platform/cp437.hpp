#pragma once
// The glyphs of code page 437 as UTF-8, for drawing PC screen cells on a terminal.
#include <cstdint>
#include <string_view>

// The UTF-8 form of a CP437 character; 0 draws as a blank and 255 as a no-break space.
std::string_view cp437_to_utf8(uint8_t ch);
