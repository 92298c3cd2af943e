#pragma once
// The PC text screen: two pages of 25 rows by 80 cells, each cell a code page 437
// character byte and an attribute byte (foreground bits 0-3, background 4-6, blink 7).
// Rows and columns count from 1. One cursor; an active page (written to) and a visible
// page (drawn on the controlling terminal). The screen never writes to standard output.
#include <cstdint>
#include <string>

constexpr int SCREEN_ROWS = 25;
constexpr int SCREEN_COLS = 80;
constexpr int SCREEN_PAGES = 2;
constexpr int PAGE_BYTES = SCREEN_ROWS * SCREEN_COLS * 2;  // 4000

// Opens the controlling terminal for drawing when there is one; safe to call twice.
void screen_open_terminal();
// True while the screen is drawn somewhere (the terminal, or a test's descriptor).
bool screen_has_terminal();
// True when standard error is the terminal the screen is drawn on, where a line written
// to it would land in the middle of the screen and the screen already shows the text.
bool screen_draws_on_standard_error();
// Stops drawing on the terminal (tests); the buffers keep working.
void screen_close_terminal();
// Writes the character with its attribute at the cursor on the active page; the cursor stays.
void screen_write_cell(uint8_t ch, uint8_t attr);
// Places the cursor; positions outside the screen are clamped.
void screen_set_cursor(int row, int col);
void screen_get_cursor(int& row, int& col);
// Clears the active page to blanks in light grey on black.
void screen_clear();
void screen_set_active_page(int page);
void screen_set_visible_page(int page);
int screen_active_page();
int screen_visible_page();
// Copies a 4000-byte cell image (character, attribute, row by row) onto the active page.
void screen_copy_page(const uint8_t* image);
// Reading cells back, for the programs and for tests.
uint8_t screen_char_at(int page, int row, int col);
uint8_t screen_attr_at(int page, int row, int col);
// The characters of one row of a page, 80 bytes.
std::string screen_row_text(int page, int row);
// Draws on this file descriptor instead of the terminal, for tests; -1 stops drawing.
void screen_render_to_fd(int fd);
// Sends what is pending to the terminal; done before every wait, child run and exit.
void screen_flush();
// Leaves the terminal usable: attributes reset, cursor shown. Safe in a signal handler.
void screen_restore_terminal();
// Repaints after a terminal resize: from now on SIGWINCH marks the screen for a full
// repaint and makes screen_resize_fd readable, so a wait for a key wakes; safe to call twice.
void screen_watch_resize();
// The descriptor that turns readable when the terminal was resized; -1 before watching.
int screen_resize_fd();
// After a resize: erases the terminal and draws the whole visible page again, the cursor
// where the program put it. Returns whether a resize was pending.
bool screen_repaint_if_resized();
// Resets both pages, the cursor and the page selection (tests).
void screen_reset();
