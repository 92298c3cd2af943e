#include "adapters/board/colour_codes.hpp"

namespace adapters {

namespace {

constexpr size_t CODE_LENGTH = 3;
const char* const COLOUR_CODES[] = {"\\ye", "\\wh", "\\lg", "\\lr", "\\gr", "\\bl", "\\iv", "\\no"};

bool colour_code_at(const std::string& text, size_t at) {
  for (const char* code : COLOUR_CODES) {
    if (text.compare(at, CODE_LENGTH, code) == 0) return true;
  }
  return false;
}

}  // namespace

std::string without_colour_codes(const std::string& text) {
  std::string plain;
  plain.reserve(text.size());
  for (size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '\\' && colour_code_at(text, at)) {
      at += CODE_LENGTH - 1;
    } else {
      plain += text[at];
    }
  }
  return plain;
}

}  // namespace adapters
