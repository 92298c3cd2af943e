#include "adapters/common/messages.hpp"

#include <cstdio>

namespace adapters {

namespace {

std::string program_name = "ADAPTER";

}  // namespace

void set_program_name(const std::string& name) { program_name = name; }

void note(const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", program_name.c_str(), text.c_str());
  std::fflush(stderr);
}

}  // namespace adapters
