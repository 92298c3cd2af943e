#pragma once
// The PC keyboard as DOS delivers it, read from the controlling terminal (/dev/tty) in raw
// mode: an ordinary key is its code; an extended key is 0, and the next read gives its
// scan code. Tests feed keys and input lines from a script instead of the terminal.
#include <string>
#include <vector>

constexpr int KEY_EXTENDED = 0;
constexpr int KEY_BACKSPACE = 8;
constexpr int KEY_ENTER = 13;
constexpr int KEY_ESC = 27;

// Scan codes: the second code of an extended key.
constexpr int SCAN_F1 = 59;  // F1 to F10 are 59 to 68
constexpr int SCAN_F10 = 68;
constexpr int SCAN_HOME = 71;
constexpr int SCAN_UP = 72;
constexpr int SCAN_PGUP = 73;
constexpr int SCAN_LEFT = 75;
constexpr int SCAN_RIGHT = 77;
constexpr int SCAN_END = 79;
constexpr int SCAN_DOWN = 80;
constexpr int SCAN_PGDN = 81;
constexpr int SCAN_INSERT = 82;
constexpr int SCAN_DELETE = 83;
constexpr int SCAN_F11 = 133;
constexpr int SCAN_F12 = 134;

// The longest input line kept, as DOS's buffered console input keeps it.
constexpr int LINE_INPUT_MAX = 127;
// The process ends with these codes when no further key can come: the terminal is gone,
// or a test's script has run out (a test sees the code through its exit hook).
constexpr int KEYBOARD_LOST_EXIT = 1;
constexpr int KEYBOARD_SCRIPT_ENDED_EXIT = 99;

// Reads one key without echo: its code, or 0 for an extended key whose scan code the
// next call returns. Flushes the screen first so the cursor stands where the program put it.
int keyboard_read_key();
// The same with echo: a returned code from 32 up (but 127) is written at the cursor,
// keeping the cell's attribute, and the cursor moves right; Enter returns it to column 1.
int keyboard_read_key_echo();
// Reads a line with echo at the cursor in the terminal's cooked mode, up to Enter; keeps
// at most max_length characters, without the line end. The typed text is left on the
// screen from where the cursor stood, and the cursor goes to column 1 of that row.
std::string keyboard_read_line(int max_length);

// Puts the terminal's modes back as they were before raw mode. Safe in a signal handler;
// the next read sets raw mode again.
void keyboard_restore_terminal();
// Reads keys from this descriptor instead of /dev/tty (tests; a pipe or a pseudo
// terminal); -1 goes back to /dev/tty. The descriptor stays the caller's.
void keyboard_read_from_fd(int fd);

// Tests: true takes keys and lines from the script queues only (emptied); false goes back
// to the terminal.
void keyboard_use_script(bool scripted);
// Appends key codes (an extended key as 0 and its scan code).
void keyboard_script_keys(const std::vector<int>& codes);
// Appends each byte of the text as one key.
void keyboard_script_text(const std::string& text);
// Appends one input line for keyboard_read_line.
void keyboard_script_line(const std::string& line);
// Keys and lines not yet read.
int keyboard_script_keys_left();
int keyboard_script_lines_left();
