#include "adapters/common/messages.hpp"

#include <cstdio>

#include "platform/control_escape.hpp"

namespace adapters {

namespace {

std::string program_name = "ADAPTER";
std::string last_text;

}  // namespace

void set_program_name(const std::string& name) { program_name = name; }

void note(const std::string& text) {
  last_text = text;
  std::string line = program_name + ": " + escape_controls(text) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

const std::string& last_note() { return last_text; }

std::string grouped_number(uint64_t number) {
  std::string digits = std::to_string(number);
  std::string grouped;
  grouped.reserve(digits.size() + digits.size() / 3);
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i != 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

}  // namespace adapters
