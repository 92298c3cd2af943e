#pragma once
// The one way velmoro ends after an error: screen and disk put in order, the message
// shown and logged, a four-second pause, exit code 1.
#include <string>

constexpr const char* LOG_FILE = "velmoro.log";

// The activity log every line of a run goes to: LOG_FILE in the board directory unless a
// program running the stages in-process sends them elsewhere (a path of its own).
const std::string& activity_log_path();
void set_activity_log_path(const std::string& dos_path);

// Writes "velmoro: TEXT", its control characters escaped, on standard error unless
// standard error is the terminal the screen is drawn on: a board that runs velmoro
// without a terminal, or logs its standard error, sees every error that way.
void say_on_standard_error(const std::string& text);
// Page 0 shown, tool output restored, screen cleared, work directory emptied and removed.
void prepare_error_screen();
// Appends the text, its control characters escaped, and a newline to the activity log.
void log_error_line(const std::string& text);
// Four pauses with "..", every file closed, then the process ends with the code.
[[noreturn]] void fatal_exit(int code);
// What the log gets when a run ends with an error: the message itself, nothing (the log
// is what failed), or a text of the error's own.
enum class ErrorLog { THE_MESSAGE, NOTHING, OWN_TEXT };
// An error that ends the run: its two screen lines, where the cursor is left, and its log.
struct RunError {
  const char* message;
  const char* second_line;
  int cursor_row;
  ErrorLog log = ErrorLog::THE_MESSAGE;
  const char* log_text = "";  // read only under OWN_TEXT
};
// The whole convention: prepare_error_screen, message on row 1 (light red, blinking), the
// optional second line on row 2 (white), cursor to (cursor_row, 1), the log line the error
// names, fatal_exit with 1.
[[noreturn]] void fail_run(const RunError& error);
// The same with the message itself logged.
[[noreturn]] void fail_run(const std::string& message, const std::string& second_line,
                           int cursor_row);
// The start-up form: the same screen and log line, then the process ends at once with 1.
[[noreturn]] void fail_start(const std::string& message, const std::string& second_line,
                             int cursor_row);
// Shows the two error lines and places the cursor, without preparing or logging; the
// lines also go to standard error as say_on_standard_error writes them.
void show_error_lines(const std::string& message, const std::string& second_line,
                      int cursor_row);
// A setting velmoro will not start with: fail_start's screen, log_text in the log and on
// standard error in place of the screen's lines, nothing on disk touched.
[[noreturn]] void refuse_start(const std::string& message, const std::string& second_line,
                               const std::string& log_text);
