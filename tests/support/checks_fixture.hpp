#pragma once
// One content check run on its own on the board, after the start-up that a run makes:
// velmoro.cfg loaded, tool names built, the status screen drawn, an empty work directory.
#include <functional>
#include <string>

#include "tests/support/board_fixture.hpp"

class CheckTest : public BoardTest {
 public:
  // Writes settings() and starts as velmoro does with that mode letter (C or N).
  void start(char mode = 'C');
  // The per-file fields as the driver leaves them before the next upload's stages.
  void next_file(const std::string& name);
  std::string work(const std::string& relative) const { return board("WORK/" + relative); }
  std::string upload(const std::string& name) const { return uploads_dir() + "/" + name; }
  std::string report() const { return read_file(board("velmoro.slm")); }
  // The status line's text after "Status: ", trailing blanks removed.
  std::string status_text() const;
  // The cells of the current table row from a column on, trailing blanks removed.
  std::string cells_from(int row, int column) const;
  // The calls of one tool, by the file name it ran under (argv[0] without its directory).
  std::vector<std::string> calls_of(const std::string& tool) const;
};

// A message of the report with the empty line that follows it.
std::string report_line(const std::string& text);
