#include "velmoro/state/console.hpp"

#include "common/config.hpp"
#include "common/show_text.hpp"
#include "platform/clock.hpp"
#include "platform/ascii_case.hpp"
#include "platform/cp437.hpp"
#include "platform/programs.hpp"
#include "platform/screen.hpp"
#include "velmoro/state/run_state.hpp"

namespace {

const char* const TAGLINE_1 = "The Best Upload Tester for";
const char* const TAGLINE_2 = "Searchlight BBS's!";
const char* const TABLE_HEADING =
    "Filename     Integrity    Virus Scan    Conversion            Final Test Result";
const int BOX_WIDTH = 79;
bool pauses_skipped = false;

bool g_headless = false;  // set by console_set_headless

std::string border(char left, char right) {
  return std::string(1, left) + std::string(BOX_WIDTH - 2, '\xC4') + std::string(1, right);
}

// A plain-mode box line: the verticals at columns 1 and 79 and a text at its column.
std::string box_line(int column, const std::string& text) {
  std::string row(BOX_WIDTH, ' ');
  row.front() = '\xB3';
  row.back() = '\xB3';
  row.replace(column - 1, text.size(), text);
  return row;
}

void draw_on_screen() {
  screen_clear();
  show_text(1, 1, COLOR_RED, COLOR_BLACK, 0, border('\xDA', '\xBF'));
  for (int row = 2; row <= 3; ++row) {
    show_text(row, 1, COLOR_RED, COLOR_BLACK, 0, "\xB3");
    show_text(row, BOX_WIDTH, COLOR_RED, COLOR_BLACK, 0, "\xB3");
  }
  show_text(4, 1, COLOR_RED, COLOR_BLACK, 0, border('\xC0', '\xD9'));
  show_text(2, 3, COLOR_WHITE, COLOR_BLACK, 0, SCREEN_TITLE);
  show_text(2, 48, COLOR_LIGHT_CYAN, COLOR_BLACK, 0, TAGLINE_1);
  show_text(3, 52, COLOR_LIGHT_CYAN, COLOR_BLACK, 0, TAGLINE_2);
  show_text(5, 1, COLOR_WHITE, COLOR_BLUE, 0, TABLE_HEADING);
  if (status_line_on()) {
    show_text(24, 1, COLOR_WHITE, COLOR_BLUE, 0, "Status:" + std::string(73, ' '));
  }
  screen_set_cursor(FIRST_TABLE_ROW, 1);
}

void print_plain() {
  std::string text;
  std::string box_title = box_line(3, SCREEN_TITLE);
  box_title.replace(47, std::string(TAGLINE_1).size(), TAGLINE_1);
  for (const std::string& row : {border('\xDA', '\xBF'), box_title, box_line(52, TAGLINE_2),
                                 border('\xC0', '\xD9'), std::string(TABLE_HEADING),
                                 std::string(), std::string("PLEASE WAIT ... This may take a while.")}) {
    text += row + "\r\n";
  }
  // A terminal or a log of today reads UTF-8, as the screen renderer writes it.
  console_write(cp437_text_to_utf8(text));
}

}  // namespace

bool screen_mode() { return run_state.display_mode == DISPLAY_SCREEN; }

bool status_line_on() { return lower_ascii(config.status_line) == "y"; }

void show_status(const std::string& text) {
  int row, column;
  screen_get_cursor(row, column);
  show_text(24, 9, COLOR_WHITE, COLOR_BLUE, 0, text);
  screen_set_cursor(row, column);
}

void show_progress(const std::string& text) {
  if (!status_line_on() || !screen_mode()) return;
  std::string padded = text;
  if (padded.size() < STATUS_TEXT_WIDTH) padded.resize(STATUS_TEXT_WIDTH, ' ');
  show_status(padded);
}

void draw_status_screen() {
  if (g_headless) return;
  if (screen_mode()) {
    draw_on_screen();
  } else {
    print_plain();
  }
}

void underscore_to_space(const std::string& source, std::string& destination) {
  std::string result = source;
  for (char& c : result) {
    if (c == '_') c = ' ';
  }
  destination = result;
}

void console_skip_pauses(bool skip) { pauses_skipped = skip; }

void wait_seconds(int n) {
  if (pauses_skipped) return;
  if (g_headless) return;
  int64_t until = clock_ms() / 1000 + n;
  while (clock_ms() / 1000 < until) {
    clock_sleep_ms(1000 - clock_ms() % 1000);
  }
}

void closing_pause(int steps) {
  if (g_headless) return;
  for (int i = 0; i < steps; ++i) {
    wait_seconds(1);
    if (screen_mode()) {
      int row, column;
      screen_get_cursor(row, column);
      show_text(row, column, COLOR_WHITE, COLOR_BLACK, 0, "..");
    } else {
      console_write("..");
    }
  }
}

void show_cell_in_screen_mode(int row, int column, int foreground, const std::string& text) {
  if (screen_mode()) show_text(row, column, foreground, COLOR_BLACK, 0, text);
}

void console_set_headless(bool headless) { g_headless = headless; }

bool console_headless() { return g_headless; }
