#pragma once
// Why a tool failed, as it said so itself: the last line it wrote on standard error.
#include <cstddef>
#include <string>
#include <string_view>

// A reason is held to one screen line; a longer one is cut and ends in REASON_CUT.
constexpr size_t REASON_WIDTH = 79;
constexpr const char* REASON_CUT = "...";

// The last line of the output that holds more than blanks, control characters escaped
// and cut to REASON_WIDTH; "" when there is none.
std::string reason_in(std::string_view output);
// reason_in of what the last tool wrote on standard error (junkout1.txt); "" when that
// file holds nothing or cannot be read.
std::string last_tool_reason();
