#pragma once
// --help and --version, answered only when the option is the whole command line, so that
// every other command line keeps its meaning.
#include <string>

// When the sole argument is --help or --version, prints the help text or
// "NAME VERSION" on standard output and returns true (the program then ends with 0).
bool print_program_info(int argc, char** argv, const std::string& name, const std::string& help);
