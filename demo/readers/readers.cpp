#include "demo/readers/readers.hpp"

#include <cstring>

namespace {

struct ColourCode {
  const char* code;
  const char* ansi;
};

const ColourCode COLOUR_CODES[] = {
    {"\\ye", "\x1b[0;93m"}, {"\\wh", "\x1b[0;97m"}, {"\\lg", "\x1b[0;92m"},
    {"\\lr", "\x1b[0;91m"}, {"\\gr", "\x1b[0;32m"}, {"\\bl", "\x1b[0;94m"},
    {"\\iv", "\x1b[7m"},    {"\\no", "\x1b[0m"},
};

}  // namespace

std::string show_colour_codes(const std::string& text, bool colour) {
  std::string shown;
  for (size_t i = 0; i < text.size(); ++i) {
    const ColourCode* found = nullptr;
    for (const ColourCode& code : COLOUR_CODES) {
      if (text.compare(i, 3, code.code) == 0) found = &code;
    }
    if (!found) {
      shown += text[i];
      continue;
    }
    if (colour) shown += found->ansi;
    i += 2;
  }
  return shown + (colour ? "\x1b[0m" : "");
}
