#include "platform/control_escape.hpp"

namespace {

constexpr unsigned char DELETE_CHAR = 0x7F;
constexpr unsigned char CARET_OFFSET = 0x40;

bool is_control(unsigned char ch) { return ch < 0x20 || ch == DELETE_CHAR; }

void append_escaped(std::string& out, unsigned char ch) {
  if (!is_control(ch)) {
    out += static_cast<char>(ch);
    return;
  }
  out += '^';
  out += ch == DELETE_CHAR ? '?' : static_cast<char>(ch + CARET_OFFSET);
}

}  // namespace

std::string escape_controls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char ch : text) append_escaped(out, ch);
  return out;
}

std::string escape_controls_keeping_lines(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char ch : text) {
    if (ch == '\n') {
      out += '\n';
    } else {
      append_escaped(out, ch);
    }
  }
  return out;
}
