#pragma once
// Standard output and error of tools go to two junk files in the current directory.

constexpr const char* JUNK_OUT = "junkout.txt";
constexpr const char* JUNK_ERR = "junkout1.txt";

// Reopens standard output on junkout.txt and standard error on junkout1.txt, emptied.
void redirect_tool_output();
// Puts the console back as standard output and error.
void restore_tool_output();
