#include "tests/support/checks_fixture.hpp"

#include <filesystem>

#include "tests/support/test_support.hpp"
#include "velmoro/state/console.hpp"
#include "velmoro/state/run_state.hpp"
#include "velmoro/tools/work_dir.hpp"

namespace fs = std::filesystem;

void CheckTest::start(char mode) {
  load_settings();
  run_state.display_mode = mode == 'N' ? DISPLAY_PLAIN : DISPLAY_SCREEN;
  draw_status_screen();
  create_work_dir();
}

void CheckTest::next_file(const std::string& name) {
  clear_file_state();
  run_state.name_length = static_cast<int>(name.size());
  show_cell_in_screen_mode(run_state.status_row, 1, 15, name);
}


std::string CheckTest::status_text() const {
  std::string text = row(24);
  return text.size() > 8 ? text.substr(8) : "";
}

std::string CheckTest::cells_from(int row_number, int column) const {
  std::string text = row(row_number);
  return text.size() >= static_cast<size_t>(column) ? text.substr(column - 1) : "";
}

std::vector<std::string> CheckTest::calls_of(const std::string& tool) const {
  std::vector<std::string> found;
  for (const std::string& call : fake_tool_calls(dir_.path())) {
    std::string program = call.substr(0, call.find('|'));
    program = program.substr(program.find_last_of("/\\") + 1);
    if (program == tool) found.push_back(call);
  }
  return found;
}

std::string report_line(const std::string& text) { return text + "\r\n\r\n"; }
