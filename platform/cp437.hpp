#pragma once
// The glyphs of code page 437 as UTF-8, for drawing PC screen cells on a terminal.
#include <cstdint>
#include <string>
#include <string_view>

// The UTF-8 form of a CP437 character; 0 draws as a blank and 255 as a no-break space.
std::string_view cp437_to_utf8(uint8_t ch);
// A CP437 text as UTF-8 for a terminal or a mail: the bytes 128 to 255 become their
// glyphs; ASCII, control characters such as CR and LF included, stays as it is.
std::string cp437_text_to_utf8(std::string_view text);
