#include "common/config_tokens.hpp"

#include <algorithm>
#include <cctype>

namespace {

bool is_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

}  // namespace

void ConfigTokens::skip_space() {
  while (!at_end() && is_space(text_[pos_])) ++pos_;
}

void ConfigTokens::read_word(std::string& field, int width) {
  skip_space();
  if (at_end()) return;
  size_t start = pos_;
  while (!at_end() && !is_space(text_[pos_])) ++pos_;
  // A word longer than its buffer is cut, so it cannot spill into the next field.
  field = text_.substr(start, std::min<size_t>(pos_ - start, width - 1));
  skip_space();
}

void ConfigTokens::read_line(std::string& field, int taken) {
  if (at_end()) return;
  size_t start = pos_;
  while (!at_end() && pos_ - start < static_cast<size_t>(taken)) {
    if (text_[pos_++] == '\n') break;
  }
  field = text_.substr(start, pos_ - start - 1);
}

// Reads sign and digits; base 0 chooses like "%i". Leaves the position alone on failure.
bool ConfigTokens::scan_integer(int base, uint64_t& magnitude, bool& negative) {
  skip_space();
  size_t p = pos_;
  negative = false;
  if (p < text_.size() && (text_[p] == '+' || text_[p] == '-')) negative = text_[p++] == '-';
  if (base == 0) {
    base = 10;
    if (p < text_.size() && text_[p] == '0') {
      base = 8;
      bool hex_prefix = p + 2 < text_.size() && (text_[p + 1] == 'x' || text_[p + 1] == 'X');
      if (hex_prefix && digit_value(text_[p + 2]) < 16) {
        base = 16;
        p += 2;
      }
    }
  }
  size_t first_digit = p;
  magnitude = 0;
  while (p < text_.size() && digit_value(text_[p]) < base) {
    magnitude = magnitude * base + digit_value(text_[p++]);
    if (magnitude > 0xFFFFFFFFull) magnitude = 0xFFFFFFFFull + 1;  // saturates, then wraps
  }
  if (p == first_digit) return false;
  pos_ = p;
  return true;
}

void ConfigTokens::read_int16(int16_t& field) {
  uint64_t magnitude;
  bool negative;
  if (!scan_integer(0, magnitude, negative)) return;
  uint16_t bits = static_cast<uint16_t>(negative ? 0 - magnitude : magnitude);
  field = static_cast<int16_t>(bits);
  skip_space();
}

void ConfigTokens::read_int32(int32_t& field) {
  uint64_t magnitude;
  bool negative;
  if (!scan_integer(0, magnitude, negative)) return;
  uint32_t bits = static_cast<uint32_t>(negative ? 0 - magnitude : magnitude);
  field = static_cast<int32_t>(bits);
  skip_space();
}

void ConfigTokens::read_year_unsigned16(int32_t& field) {
  uint64_t magnitude;
  bool negative;
  if (!scan_integer(10, magnitude, negative)) return;
  field = static_cast<uint16_t>(negative ? 0 - magnitude : magnitude);
  skip_space();
}
