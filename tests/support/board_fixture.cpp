#include "tests/support/board_fixture.hpp"
#include "tests/support/board_setup.hpp"

#include <filesystem>

#include "platform/clock.hpp"
#include "platform/process.hpp"
#include "platform/screen.hpp"
#include "platform/text_file.hpp"
#include "velmoro/driver/config_load.hpp"
#include "velmoro/driver/run.hpp"
#include "velmoro/state/run_state.hpp"

namespace fs = std::filesystem;

std::string enter_in_process_run(const std::string& dir) {
  std::string old_cwd = fs::current_path().string();
  fs::current_path(dir);
  screen_close_terminal();
  screen_reset();
  clock_use_instant(true);
  process_set_exit_hook([](int code) { throw RunEnded{code}; });
  return old_cwd;
}

void leave_in_process_run(const std::string& old_cwd) {
  process_set_exit_hook(nullptr);
  clock_use_instant(false);
  fs::current_path(old_cwd);
}

void BoardTest::SetUp() {
  old_cwd_ = enter_in_process_run(dir_.path());
  run_state = RunState{};
  set_velmoro_defaults(config);
  use_fake_tool_record(dir_.path());

  Config& c = board_config_;
  c = tested_only_settings(dir_.path());
  point_tools_at(c, dir_.path() + "/tools/");
  c.uplist_path = dir_.path() + "/";
  fs::create_directories(dir_.at("UPLOADS"));
  fs::create_directories(dir_.at("FAILED"));
  for (const char* tool : {"pkunzip.exe", "pkzip.exe", "arj.exe", "velswap.exe"}) {
    install_fake_tool(dir_.at("tools"), tool);
  }
  install_fake_tool(dir_.path(), "velswap.exe");
  write_board_settings(dir_.path(), c);
}

void BoardTest::TearDown() { leave_in_process_run(old_cwd_); }

void BoardTest::write_config() { write_board_config(dir_.path(), board_config_); }

void BoardTest::load_settings() {
  write_config();
  DosFile* file = file_open(board("velmoro.cfg"), "r+");
  ASSERT_NE(file, nullptr);
  load_config(file);
  file_close(file);
  build_tool_paths();
  run_state.config_loaded = true;
  run_state.upload_dir = uploads_dir() + "\\";
}

int BoardTest::run_velmoro(const std::vector<std::string>& args) {
  std::vector<std::string> words = {"velmoro"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv = argv_of(words);
  try {
    return velmoro_main(static_cast<int>(words.size()), argv.data());
  } catch (const RunEnded& ended) {
    return ended.code;
  }
}

void BoardTest::add_upload(const std::string& name, const std::string& bytes) {
  write_file(dir_.at("UPLOADS/" + name), bytes);
}

std::string BoardTest::row(int number) const {
  std::string text = screen_row_text(screen_visible_page(), number);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

uint8_t BoardTest::attr(int row, int column) const {
  return screen_attr_at(screen_visible_page(), row, column);
}

int BoardTest::cursor_row() const {
  int row, column;
  screen_get_cursor(row, column);
  return row;
}

std::string reason_line(const std::string& reason) {
  return R"(\whReason given: )" + reason + "\\no\r\n\r\n";
}
