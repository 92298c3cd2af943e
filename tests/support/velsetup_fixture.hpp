#pragma once
// velsetup in-process: a temporary current directory, the virtual screen, an instant
// clock, keys and input lines from a script, and an exit hook that throws RunEnded.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/test_support.hpp"

class SetupTest : public ::testing::Test {
 public:
  void SetUp() override;
  void TearDown() override;

  // Runs velsetup; returns its exit code (99 when the key script ran out).
  int run_setup();
  // Scripted keys: each byte of the text, extended keys, Enter, and input lines.
  void type(const std::string& text);
  void extended(int scan, int times = 1);
  void enter();
  // Backspace count times, then the text and Enter: a field's value replaced.
  void retype(size_t count, const std::string& text);
  void line(const std::string& text);
  // The visible page: row text without trailing blanks, one cell's character and attribute.
  std::string row(int number) const;
  std::string cells(int row, int col, int count) const;
  uint8_t ch(int row, int col) const;
  uint8_t attr(int row, int col) const;
  void expect_cursor(int row, int col) const;

  std::string cfg_path() const { return dir_.at("velmoro.cfg"); }
  std::string cfg_bytes() const { return read_file(cfg_path()); }

  TempDir dir_;
  std::string old_cwd_;
};

// The 36 lines joined with CR LF after each.
std::string dos_lines(const std::vector<std::string>& lines);
