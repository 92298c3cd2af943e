#pragma once
// Standard output and error of tools go to two junk files in the current directory.
#include <string>

constexpr const char* JUNK_OUT = "junkout.txt";
constexpr const char* JUNK_ERR = "junkout1.txt";

// The junk files' paths: in the current directory, or in the directory an in-process run
// keeps for itself (a DOS path, without the trailing separator).
std::string junk_out_path();
std::string junk_err_path();
void set_tool_output_dir(const std::string& dos_dir);

// Reopens standard output on junkout.txt and standard error on junkout1.txt, emptied.
void redirect_tool_output();
// Puts the console back as standard output and error.
void restore_tool_output();

// Tool output goes to the junk files while the scope lasts. An error exit that already put
// the console back, or one that is leaving the scope, is left to do so alone.
class ToolOutputScope {
 public:
  ToolOutputScope();
  ~ToolOutputScope();
  ToolOutputScope(const ToolOutputScope&) = delete;
  ToolOutputScope& operator=(const ToolOutputScope&) = delete;
};
