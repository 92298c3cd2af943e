#pragma once
// velmoro's command line: mode, upload directory, optional caller name.
#include <string>

struct CommandLine {
  char mode = 0;           // 'C', 'M' or 'N', upper-cased
  std::string upload_dir;  // as given, without the appended backslash
  std::string user_name;   // with "_" between words, cut to 48; empty when not given
  std::string whole_user_name;  // the same uncut, for lowering the caller's access
  bool has_user_name = false;
};

// False when the line is wrong: not two or three arguments, a mode other than C, M or N,
// or an upload directory longer than 72 characters.
bool parse_command_line(int argc, char** argv, CommandLine& line);
// The usage screen's lines as plain text, for standard output and standard error.
std::string usage_text();
// The usage screen, after the error-screen preparation; the cursor ends on row 13.
void show_usage_screen();
