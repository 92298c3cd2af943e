// The reason velmoro takes from a tool's standard error: its last line with something on
// it, escaped and held to one screen line, also when the tool's output is hostile.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/test_support.hpp"
#include "velmoro/tools/redirection.hpp"
#include "velmoro/tools/tool_reason.hpp"

TEST(ToolReason, TheLastLineWithTextIsTheReason) {
  const std::string long_line(120, 'x');
  const struct {
    std::string output;
    std::string reason;
  } cases[] = {
      {"", ""},
      {"\n\n  \r\n", ""},
      {"PKUNZIP: cannot start /usr/bin/unzip\nPKUNZIP: archive damaged or unsafe\n",
       "PKUNZIP: archive damaged or unsafe"},
      {"SCAN: one\r\nSCAN: two\r\n\r\n   \r\n", "SCAN: two"},
      {"no newline at the end", "no newline at the end"},
      // A control character cannot start a line of its own or drive the terminal.
      {"ARJ: bad\rERROR: X.ZIP passed\x1b[2J\n", "ARJ: bad^MERROR: X.ZIP passed^[[2J"},
      {long_line + "\n", std::string(76, 'x') + "..."},
      {std::string(79, 'y'), std::string(79, 'y')},
      // The cut comes after escaping: escaped pairs count toward the width.
      {std::string(50, '\x01'), std::string("^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A^A") + "..."},
  };
  for (const auto& c : cases) {
    std::string reason = reason_in(c.output);
    EXPECT_EQ(reason, c.reason) << c.output;
    EXPECT_LE(reason.size(), REASON_WIDTH);
    EXPECT_EQ(reason.find('\n'), std::string::npos);
  }
}

// A tool that floods standard error is read to its end, and only its last line is kept.
TEST(ToolReason, TheJunkFileIsReadToItsLastLine) {
  TempDir dir;
  std::string before = std::filesystem::current_path().string();
  std::filesystem::current_path(dir.path());
  EXPECT_EQ(last_tool_reason(), "") << "no junk file yet";
  std::string flood;
  for (int i = 0; i < 20000; ++i) flood += "TOOL: line " + std::to_string(i) + "\n";
  write_file(dir.at(JUNK_ERR), flood + "TOOL: the last word\n\n");
  EXPECT_EQ(last_tool_reason(), "TOOL: the last word");
  std::filesystem::current_path(before);
}
