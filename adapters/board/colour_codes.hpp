#pragma once
// The BBS's colour codes in report text: a backslash and two lower-case letters.
#include <string>

namespace adapters {

// The text with every known colour code (\ye \wh \lg \lr \gr \bl \iv \no) left out and
// everything else kept, a backslash that starts no known code included: what a reader
// without the BBS's colours should see.
std::string without_colour_codes(const std::string& text);

}  // namespace adapters
