#pragma once
// JSON strings from outside text: names, descriptions and tool messages hold any byte.
#include <string>
#include <string_view>

// The text as a quoted JSON string: '"' and '\' escaped, every control character (0x00-0x1F,
// 0x7F) written as \u00XX, and every byte that does not start a well-formed UTF-8 sequence
// (overlong forms and surrogates included) replaced by U+FFFD.
std::string json_string(std::string_view text);
