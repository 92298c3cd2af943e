#pragma once
// Starting the external programs.
#include <string>
#include <vector>

constexpr const char* SCREEN_SWAP_PROGRAM = "velswap.exe";

// Called before and after every program run_tool starts, with its path: an in-process
// caller lets other work go on meanwhile. Null hooks (the default) do nothing.
using ToolTurnHook = void (*)(const std::string& path);
void set_tool_turn_hooks(ToolTurnHook before, ToolTurnHook after);
// Runs a program by its full path with the arguments and waits: -1 when it cannot be
// started (also for a command tail over 125 characters), else its exit status.
int run_tool(const std::string& path, const std::vector<std::string>& args);
// True for the status of a program that was ended by a signal (Ctrl-C or another): it
// finished nothing, so its status is no verdict on the file it worked on.
bool tool_ended_by_signal(int status);
// run_tool, ending the run with report_tool_failure when the program cannot be started.
int run_tool_or_fail(const std::string& path, const std::vector<std::string>& args,
                     const std::string& tool_name);
// Runs velswap.exe from the current directory: -1 when it cannot be started, else its code.
int run_screen_swap();
// Logs and shows that a tool could not be started, then ends the run.
[[noreturn]] void report_tool_failure(int exit_code, const std::string& tool_name);
// SQZ between two screen swaps, on video page 1; the result is SQZ's exit status.
int run_sqz(const std::vector<std::string>& args);
// GIFTEST between two screen swaps, with its output redirected.
int run_giftest(const std::vector<std::string>& args);
