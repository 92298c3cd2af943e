#pragma once
// Control characters of outside text (names, descriptions, tool messages) shown as caret
// pairs, so that such text can neither break a line of ours nor drive a terminal.
#include <string>
#include <string_view>

// The text with every byte 0x00-0x1F written as '^' and the byte plus 0x40 (ESC "^[", LF
// "^J", CR "^M", NUL "^@") and 0x7F as "^?"; every other byte, 0x80-0xFF included, stays.
std::string escape_controls(std::string_view text);
// The same for a text of several lines: each LF is kept as the line end it is, every
// other control character is escaped.
std::string escape_controls_keeping_lines(std::string_view text);
