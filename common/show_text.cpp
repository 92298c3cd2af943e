#include "common/show_text.hpp"

#include <cstdint>

#include "platform/screen.hpp"

void show_text(int row, int column, int foreground, int background, int blink,
               const std::string& text) {
  auto attribute = static_cast<uint8_t>(background * 16 + foreground + (blink == 1 ? 128 : 0));
  screen_set_cursor(row, column);
  for (unsigned char ch : text) {
    screen_write_cell(ch, attribute);
    screen_set_cursor(row, ++column);
  }
}
