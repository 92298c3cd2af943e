#include "platform/program_info.hpp"

#include <cstdio>
#include <string_view>

#include "velmoro_version.hpp"

std::string version_text(const ProgramInfo& info) {
  std::string text = info.name + " " + VELMORO_VERSION + "\n";
  // The package's version and the one on the screens differ; an operator comparing a
  // screen with a bug report needs both.
  if (!info.screen_version.empty()) text += "Screens and reports show: " + info.screen_version + "\n";
  return text;
}

std::string help_text(const ProgramInfo& info) {
  return info.help + "\nReport bugs to: " + VELMORO_BUG_REPORTS + "\n";
}

bool print_program_info(int argc, char** argv, const ProgramInfo& info) {
  if (argc != 2) return false;
  std::string_view option = argv[1];
  std::string text;
  if (option == "--help") {
    text = help_text(info);
  } else if (option == "--version") {
    text = version_text(info);
  } else {
    return false;
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
  return true;
}
