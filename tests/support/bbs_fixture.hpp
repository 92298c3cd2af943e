#pragma once
// Direct calls of the operations that act on the board's own files and utilities: the
// temporary board of BoardTest with its settings in force, the tool paths built, and the
// local time fixed at 09:05 on 3-7-1993.
#include <string>
#include <vector>

#include "tests/support/board_fixture.hpp"

class BbsTest : public BoardTest {
 public:
  void SetUp() override;
  void TearDown() override;

  // Runs an operation: the exit code when it ended the run, -1 when it returned.
  template <typename Operation>
  int exit_code_of(Operation operation) {
    try {
      operation();
    } catch (const RunEnded& ended) {
      return ended.code;
    }
    return -1;
  }
  std::vector<std::string> calls() const { return fake_tool_calls(dir_.path()); }
};
