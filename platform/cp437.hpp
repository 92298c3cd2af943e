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
// The same, but a word (a run of bytes between ASCII blanks and control characters) that
// is already valid UTF-8 and holds a byte above 127 is kept as it is: a caller's name that
// arrived as UTF-8 reads as typed. Every other word is read as CP437.
std::string cp437_or_utf8_text_to_utf8(std::string_view text);
// True when the bytes are well-formed UTF-8: shortest forms only, no surrogates, nothing
// above U+10FFFF.
bool is_valid_utf8(std::string_view text);
