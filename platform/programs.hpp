#pragma once
// Running child programs and redirecting standard output and error.
#include <string>
#include <vector>

constexpr int COMMAND_TAIL_MAX = 125;
constexpr int RUN_NOT_STARTED = -1;
constexpr int RUN_ENDED_BY_CTRL_C = 256;     // high byte 1
constexpr int RUN_ENDED_BY_CRITICAL = 512;   // high byte 2: any other signal

// Runs a program by DOS path and waits. The arguments are joined with single blanks into
// a command tail (over 125 characters: -1); the child's argv is the path as given, then
// the tail split on blanks. A name without an extension is tried with ".com", then ".exe",
// then as written (host programs carry no extension);
// a missing "x.exe" or "x.com" is tried as "x". Returns the exit code 0-255, 256 when the
// child ended by SIGINT, 512 by another signal, -1 when it cannot be started.
// The child runs in a process group of its own, so the terminal's signals reach only us.
// Meanwhile SIGINT and SIGQUIT are ignored; on SIGTERM or SIGHUP (unless ignored) the child's
// group is stopped and then we end by that signal. Should we die, the child gets SIGTERM.
int program_run(const std::string& path, const std::vector<std::string>& args);
// A program without a terminal of its own (velcheck) has SIGINT and SIGQUIT end it as
// SIGTERM does, the running child's group stopped first.
void program_run_set_interrupt_ends(bool ends);
// True when the arguments joined as program_run joins them fit the command tail.
bool command_tail_fits(const std::vector<std::string>& args);
// The host file that program_run would start for a path, or "" when there is none.
std::string program_resolve(const std::string& path);

// Saves the original standard output and error (done once at start, and on first use).
void console_save();
// Reopens standard output / error on a DOS path with a DOS mode ("wt"); false on failure.
bool stdout_reopen(const std::string& dos_path, const char* mode);
bool stderr_reopen(const std::string& dos_path, const char* mode);
// Puts the original standard output / error back ("CON"); false on failure.
bool stdout_restore();
bool stderr_restore();
// Writes text to standard output as it stands and flushes.
void console_write(const std::string& text);
