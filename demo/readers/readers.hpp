#pragma once
// What the sample board's operator reads: the reports with the board's colour codes shown
// as terminal colours.
#include <string>

// The text with every "\xx" colour code of the board turned into an ANSI sequence, or
// removed when colour is false; unknown codes stay as they are.
std::string show_colour_codes(const std::string& text, bool colour);
