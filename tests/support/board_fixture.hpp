#pragma once
// An in-process run of velmoro on a temporary board: the board's directory is the current
// directory, the screen is virtual, the clock instant, tools are the fake tool, and the
// error exit ends the run by throwing RunEnded instead of ending the test process.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/config.hpp"
#include "tests/support/test_support.hpp"

struct RunEnded {
  int code;
};

// Starts an in-process run in dir: dir as the current directory, the virtual screen, the
// instant clock and an exit hook that throws RunEnded. Returns the directory to go back to.
std::string enter_in_process_run(const std::string& dir);
// The report's message after a failed stage, giving its tool's own reason.
std::string reason_line(const std::string& reason);
// Ends it: the real clock and exit, and the directory it came from.
void leave_in_process_run(const std::string& old_cwd);

class BoardTest : public ::testing::Test {
 public:
  void SetUp() override;
  void TearDown() override;

  // The board's settings: tools in tools/, work directory WORK, failures to FAILED,
  // conversion off, no scanner, no mail, no date test: an archive is only tested.
  Config& settings() { return board_config_; }
  // Writes velmoro.cfg from settings().
  void write_config();
  // Writes velmoro.cfg and loads it as start-up does, without running the pipeline.
  void load_settings();
  // Runs velmoro with the arguments (after the program name); returns the exit code.
  int run_velmoro(const std::vector<std::string>& args);
  // An upload file in UPLOADS.
  void add_upload(const std::string& name, const std::string& bytes = "data");
  // Runs an operation that may end the run; returns the exit code, or -1 if it returned.
  template <typename F>
  int ends_run(F operation) {
    try {
      operation();
    } catch (const RunEnded& ended) {
      return ended.code;
    }
    return -1;
  }
  std::string board(const std::string& relative) const { return dir_.at(relative); }
  std::string uploads_dir() const { return dir_.at("UPLOADS"); }
  std::string log_text() const { return read_file(dir_.at("velmoro.log")); }
  // Row text of the visible page, trailing blanks removed.
  std::string row(int number) const;
  uint8_t attr(int row, int column) const;
  int cursor_row() const;

  TempDir dir_;
  std::string old_cwd_;
  Config board_config_;
};
