#pragma once
// --help and --version, answered only when the option is the whole command line, so that
// every other command line keeps its meaning.
#include <string>

struct ProgramInfo {
  std::string name;            // the program's file name, first on the version line
  std::string screen_version;  // the version its screens and reports show; "" for none
  std::string help;            // the whole --help text but the bug-report line
};

// The --version text: "NAME VERSION", then the screen version it draws when it has one.
std::string version_text(const ProgramInfo& info);
// The --help text: the help, then where to report bugs.
std::string help_text(const ProgramInfo& info);
// When the sole argument is --help or --version, prints the help text or the version
// text on standard output and returns true (the program then ends with 0).
bool print_program_info(int argc, char** argv, const ProgramInfo& info);
