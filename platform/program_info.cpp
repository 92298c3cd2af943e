#include "platform/program_info.hpp"

#include <cstdio>
#include <string_view>

#include "velmoro_version.hpp"

bool print_program_info(int argc, char** argv, const std::string& name, const std::string& help) {
  if (argc != 2) return false;
  std::string_view option = argv[1];
  std::string text;
  if (option == "--help") {
    text = help;
  } else if (option == "--version") {
    text = name + " " + VELMORO_VERSION + "\n";
  } else {
    return false;
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
  return true;
}
