#include "adapters/common/messages.hpp"

#include <cstdio>

#include "platform/control_escape.hpp"

namespace adapters {

namespace {

std::string program_name = "ADAPTER";

}  // namespace

void set_program_name(const std::string& name) { program_name = name; }

void note(const std::string& text) {
  std::string line = program_name + ": " + escape_controls(text) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace adapters
