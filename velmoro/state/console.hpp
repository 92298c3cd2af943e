#pragma once
// The status screen of velmoro, its status line and the small timing helpers.
#include <string>

constexpr int STATUS_TEXT_WIDTH = 70;
// The program's name and version as the status screen's box shows it.
constexpr const char* SCREEN_TITLE = "Velmoro 1.5d";

// Writes a status text at row 24, column 9 in white on blue; the cursor stays where it was.
void show_status(const std::string& text);
// The stages' progress texts: padded to 70 and shown only with the status line on in screen mode.
void show_progress(const std::string& text);
// The banner box, the table heading and the status bar (screen mode), or their plain lines.
void draw_status_screen();
// Copies source to destination with every "_" made a blank.
void underscore_to_space(const std::string& source, std::string& destination);
// Waits until n more whole seconds of the program clock have begun.
void wait_seconds(int n);
// true: wait_seconds returns at once, so the start wait and the closing pause pass without
// a pause (their dots still show); only a test build's runs ask for it.
void console_skip_pauses(bool skip);
// steps times: wait a second, then ".." at the cursor (screen mode) or on standard output.
void closing_pause(int steps);
// Writes a table cell in screen mode only.
void show_cell_in_screen_mode(int row, int column, int foreground, const std::string& text);
bool status_line_on();
bool screen_mode();
// A headless console draws no status screen and makes no pauses: for a program that runs
// the stages in-process and answers its caller itself. Chosen once, at start.
void console_set_headless(bool headless);
bool console_headless();
