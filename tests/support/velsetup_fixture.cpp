#include "tests/support/velsetup_fixture.hpp"

#include <filesystem>

#include "common/config.hpp"
#include "platform/keyboard.hpp"
#include "platform/process.hpp"
#include "platform/screen.hpp"
#include "tests/support/board_fixture.hpp"
#include "velsetup/startup.hpp"

namespace fs = std::filesystem;

void SetupTest::SetUp() {
  old_cwd_ = enter_in_process_run(dir_.path());
  keyboard_use_script(true);
  set_velsetup_defaults(config);
}

void SetupTest::TearDown() {
  keyboard_use_script(false);
  leave_in_process_run(old_cwd_);
}

int SetupTest::run_setup() {
  try {
    return velsetup_main();
  } catch (const RunEnded& ended) {
    return ended.code;
  }
}

void SetupTest::type(const std::string& text) { keyboard_script_text(text); }

void SetupTest::extended(int scan, int times) {
  for (int i = 0; i < times; ++i) keyboard_script_keys({KEY_EXTENDED, scan});
}

void SetupTest::enter() { keyboard_script_keys({KEY_ENTER}); }

void SetupTest::retype(size_t count, const std::string& text) {
  keyboard_script_text(std::string(count, '\b') + text);
  enter();
}

void SetupTest::line(const std::string& text) { keyboard_script_line(text); }

std::string SetupTest::row(int number) const {
  std::string text = screen_row_text(screen_visible_page(), number);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string SetupTest::cells(int row, int col, int count) const {
  return screen_row_text(screen_visible_page(), row).substr(col - 1, count);
}

uint8_t SetupTest::ch(int row, int col) const {
  return screen_char_at(screen_visible_page(), row, col);
}

uint8_t SetupTest::attr(int row, int col) const {
  return screen_attr_at(screen_visible_page(), row, col);
}

void SetupTest::expect_cursor(int row, int col) const {
  int r, c;
  screen_get_cursor(r, c);
  EXPECT_EQ(r, row);
  EXPECT_EQ(c, col);
}

std::string dos_lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}
