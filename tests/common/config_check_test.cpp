// The messages for a wrong velmoro.cfg: which line, and what is wrong with it, and a run
// on such a board saying so on standard error and in the log.
#include <gtest/gtest.h>

#include "common/config.hpp"
#include "common/config_check.hpp"
#include "tests/support/board_fixture.hpp"
#include "tests/support/test_support.hpp"

namespace {

// The 36 lines velsetup writes for a new installation.
std::vector<std::string> good_lines() {
  Config c;
  set_velsetup_defaults(c);
  std::string text = format_config_text(c);
  std::vector<std::string> lines;
  for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

std::string joined(const std::vector<std::string>& lines, const char* end = "\n") {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

std::string problems_text(const std::string& text) {
  std::string all;
  for (const ConfigProblem& problem : check_config_text(text)) {
    all += config_problem_text("velmoro.cfg", problem) + "\n";
  }
  return all;
}

}  // namespace

TEST(ConfigCheck, WhatVelsetupWritesHasNothingWrong) {
  EXPECT_EQ(problems_text(joined(good_lines())), "");
  EXPECT_EQ(problems_text(joined(good_lines(), "\r\n")), "") << "DOS line ends";
  std::vector<std::string> lower = good_lines();
  lower[15] = "y";  // the letters are compared ignoring case, as velmoro does
  lower[17] = "0x1F";  // "%i" takes hexadecimal
  EXPECT_EQ(problems_text(joined(lower)), "");
}

TEST(ConfigCheck, EachGarbageLineIsNamedWithWhatIsWrong) {
  struct Case {
    int line;                  // 1-based line replaced
    std::string value;
    std::string expected;      // the whole message
  };
  const Case cases[] = {
      {1, "", "velmoro.cfg line 1: is empty, so every setting after it is read one line early"},
      {2, "/srv/my tools/", "velmoro.cfg line 2: \"/srv/my tools/\" holds a blank, so the settings "
                            "after it are read out of place"},
      {3, std::string(90, 'A'), "velmoro.cfg line 3: \"" + std::string(40, 'A') +
                                    "...\" is longer than 85 characters and is cut"},
      {10, "", "velmoro.cfg line 10: is empty, so every setting after it is read one line early"},
      {10, std::string(79, 'P'), "velmoro.cfg line 10: \"" + std::string(40, 'P') +
                                     "...\" is longer than 78 characters and is cut"},
      {15, "Z", "velmoro.cfg line 15: \"Z\" is not one of A, B, C, D, E, F, G, H"},
      {16, "YES", "velmoro.cfg line 16: \"YES\" is not one of Y, N"},
      {18, "ten", "velmoro.cfg line 18: \"ten\" is not a number from -32768 to 65535"},
      {19, "99999", "velmoro.cfg line 19: \"99999\" is not a number from -32768 to 65535"},
      {20, "A_VERY_LONG_ADVERT.TXT", "velmoro.cfg line 20: \"A_VERY_LONG_ADVERT.TXT\" is longer "
                                     "than 13 characters and is cut"},
      {30, "", "velmoro.cfg line 30: is empty, so every setting after it is read one line early"},
      {36, std::string("Y\x1b[2J"), "velmoro.cfg line 36: \"Y^[[2J\" holds a control character"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = good_lines();
    lines[c.line - 1] = c.value;
    EXPECT_EQ(problems_text(joined(lines)), c.expected + "\n") << "line " << c.line;
  }
}

TEST(ConfigCheck, AShortOrForeignFileSaysWhereItEnds) {
  std::vector<std::string> lines = good_lines();
  lines.resize(20);
  EXPECT_EQ(problems_text(joined(lines)),
            "velmoro.cfg line 21: is missing: the file ends after line 20 of 36, and the "
            "settings from here on keep their defaults\n");
  // A file that is not velmoro.cfg at all: each wrong line, then the early end.
  std::string binary("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
  std::string text = problems_text(binary);
  EXPECT_EQ(text,
            "velmoro.cfg line 2: \"^Z\" holds a control character\n"
            "velmoro.cfg line 3: \"^@^@^@^MIHDR\" holds a control character\n"
            "velmoro.cfg line 4: is missing: the file ends after line 3 of 36, and the settings "
            "from here on keep their defaults\n");
  EXPECT_EQ(problems_text(""), "velmoro.cfg line 1: is missing: the file ends after line 0 of 36, "
                               "and the settings from here on keep their defaults\n");
}

// A run on a board whose velmoro.cfg has a wrong line goes on as before, and the operator
// reads which line on standard error and in the log.
TEST_F(BoardTest, AWrongLineOfTheConfigurationIsReportedByTheRun) {
  settings().date_test_count = 0;
  write_config();
  std::string text = read_file(board("velmoro.cfg"));
  size_t line18 = 0;
  for (int line = 1; line < 18; ++line) line18 = text.find('\n', line18) + 1;
  text.replace(line18, text.find('\n', line18) - line18, "none");
  write_file(board("velmoro.cfg"), text);
  add_upload("GAME.ZIP");
  testing::internal::CaptureStderr();
  int code = run_velmoro({"N", uploads_dir()});
  std::string err = testing::internal::GetCapturedStderr();
  const std::string message = "WARNING: velmoro.cfg line 18: \"none\" is not a number from -32768 to 65535";
  EXPECT_EQ(code, 0);
  EXPECT_NE(err.find("velmoro: " + message + "\n"), std::string::npos) << err;
  EXPECT_EQ(log_text().rfind(message + "\r\n", 0), 0u) << log_text();
}
