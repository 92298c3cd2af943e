#pragma once
// --help and --version of an adapter, answered only when the option is the whole command
// line: every other line is the DOS program's.
#include <span>
#include <string>

#include "adapters/common/command_line.hpp"

namespace adapters {

// The program's file name, "pkunzip.exe" for PKUNZIP.
std::string adapter_file_name(const std::string& name);
// The usage lines of the command forms, one form a line.
std::string forms_usage(const std::string& name, std::span<const CommandForm> forms);
// The usage in the GNU form: "Usage: " before the first form, "  or:  " before the others
// and the two options.
std::string gnu_usage(const std::string& file, const std::string& usage);
// The first form with the board's paths of an example in place of its placeholders.
std::string example_line(const std::string& usage);
// When the sole argument is --help or --version, prints the help (the usage, what the
// program is and where its settings come from) or the version on standard output and
// returns true; the adapter then ends with 0.
bool answer_info_request(int argc, char** argv, const std::string& name, const std::string& usage);

}  // namespace adapters
