#include "velsetup/setup_screen.hpp"

#include "common/show_text.hpp"
#include "platform/screen.hpp"

void show_attr_text(int row, int col, uint8_t attr, const std::string& text) {
  show_text(row, col, attr & 0x0F, (attr >> 4) & 0x07, attr >> 7, text);
}

void clear_setup_screen() {
  screen_clear();
  screen_set_cursor(1, 1);
}

void show_setup_header() {
  show_attr_text(1, 1, ATTR_WHITE, SETUP_TITLE);
  show_attr_text(2, 1, ATTR_YELLOW, SETUP_NOTICE);
}

void show_message_screen(std::initializer_list<MessageLine> lines, int cursor_row) {
  clear_setup_screen();
  show_setup_header();
  for (const MessageLine& line : lines) show_attr_text(line.row, 1, line.attr, line.text);
  screen_set_cursor(cursor_row, 1);
}
