#pragma once
// What the sample board's operator reads: the upload list's records and the reports with
// the board's colour codes shown as terminal colours.
#include <string>

// The upload list is read by velmoro's own reader, as velmoro-uplist reads it.
#include "velmoro/report/upload_list_reading.hpp"

// The text with every "\xx" colour code of the board turned into an ANSI sequence, or
// removed when colour is false; unknown codes stay as they are.
std::string show_colour_codes(const std::string& text, bool colour);
