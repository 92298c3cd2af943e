#include "platform/ascii_case.hpp"

char lower_char(char ch) { return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch; }

std::string upper_ascii(std::string text) {
  for (char& ch : text) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  }
  return text;
}

std::string lower_ascii(std::string text) {
  for (char& ch : text) ch = lower_char(ch);
  return text;
}
