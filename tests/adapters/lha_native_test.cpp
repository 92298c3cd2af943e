// The LHA adapter's test of archives it reads whole itself: every member a plain -lh0- or
// -lh5- file or a directory entry lhasa reads on past, under headers that hold nothing
// lhasa checks and our reading does not. Those pass with no lhasa at all; every other
// archive still gets lhasa's test (so without lhasa, the check is not made).
#include <gtest/gtest.h>

#include "common/check_status.hpp"
#include "tests/support/adapters_archives.hpp"
#include "tests/support/adapters_support.hpp"
#include "tests/support/lzh_shapes.hpp"
#include "tests/support/test_support.hpp"

namespace {

const std::string LHASA = "/usr/bin/lhasa";
const std::string TEXT = "A line of the member's text, and another to pack.\r\n";

std::string long_text() {
  std::string text;
  for (int i = 0; i < 300; ++i) text += "line " + std::to_string(i) + ": " + TEXT;
  return text;
}

std::string le16(uint32_t value) { return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8 & 0xFF)}; }

struct Case {
  const char* what;
  std::string bytes;
  bool ours;  // the adapter vouches for it alone
};

std::vector<Case> sound_cases() {
  const std::string end = lzh_end();
  LzhShape file{"A.TXT", TEXT};
  LzhShape packed{"LONG.TXT", long_text(), "-lh5-"};
  return {
      {"level 0, stored", lzh_level0(file) + end, true},
      {"level 1, stored and -lh5-", lzh_level1(file) + lzh_level1(packed) + end, true},
      {"level 2, stored and -lh5-", lzh_level2(file) + lzh_level2(packed) + end, true},
      {"the test builders' archive at level 2", lzh_bytes({{"README.TXT", TEXT}, {"DATA/GAME.DAT", TEXT}}, 2), true},
      {"an empty member", lzh_level0({"EMPTY.TXT", ""}) + end, true},
      {"no end mark", lzh_level0(file), true},
      {"bytes after the end mark", lzh_level0(file) + end + "trailing bytes", true},
      {"a level 0 directory ending in '\\'", lzh_level0({"SUB\\", "", "-lhd-"}) + lzh_level0(file) + end, true},
      {"a level 1 directory extension",
       lzh_level1({"", "", "-lhd-", {{0x02, "SUB\xFF"}}, 'M'}) + lzh_level1(file) + end, true},
      {"a level 2 directory with its mode",
       lzh_level2({"", "", "-lhd-", {{0x02, "SUB\xFF"}, lzh_mode(040755)}}) + lzh_level2(file) + end, true},
      {"level 2 extensions of attribute, comment, mode, owner and time",
       lzh_level2({"A.TXT", TEXT, "-lh0-",
                   {{0x40, le16(0x20)}, {0x3F, "note"}, lzh_mode(0100644), {0x51, le16(1000) + le16(1000)},
                    {0x54, "\x01\x02\x03\x04"}}}) + end,
       true},
      // Left to lhasa:
      {"level 0 with a Unix extension after the CRC", lzh_level0({"A.TXT", TEXT, "-lh0-", {}, 'U', true, "U\x01\x02"}) + end,
       false},
      {"a level 3 header", lzh_level3(file) + end, false},
      {"a level 2 header with no header CRC", lzh_level2({"A.TXT", TEXT, "-lh0-", {}, 'U', false}) + end, false},
      {"a level 2 common extension without the CRC",
       lzh_level2({"A.TXT", TEXT, "-lh0-", {}, 'U', true, "", false}) + end, false},
      {"an extension not read here", lzh_level2({"A.TXT", TEXT, "-lh0-", {{0x7E, "x"}}}) + end, false},
      {"64-bit sizes", lzh_level2({"A.TXT", TEXT, "-lh0-", {{0x42, std::string(16, '\0')}}}) + end, false},
      {"the name twice", lzh_level2({"A.TXT", TEXT, "-lh0-", {{0x01, "B.TXT"}}}) + end, false},
      {"a method lhasa alone reads (LArc's stored -lz4-)", lzh_level0({"A.TXT", TEXT, "-lz4-"}) + end, false},
      {"a FIFO's mode on a stored member", lzh_level2({"A.TXT", TEXT, "-lh0-", {lzh_mode(010644)}}) + end, false},
      {"a program before the archive", "MZ" + std::string(3000, '\x90') + lzh_level0(file) + end, false},
  };
}

int lha_test(const std::string& program, const std::string& archive) {
  return run_program(program, {"t", "-m", "/n2", archive}).code;
}

}  // namespace

TEST(LhaNative, SoundArchivesWeReadWholeNeedNoLhasaAndTheRestStillDo) {
  TempDir dir;
  AdapterCopy without("lhasa = " + dir.at("no-lhasa") + "\n");
  for (const Case& c : sound_cases()) {
    write_file(dir.at("GAME.LZH"), c.bytes);
    EXPECT_EQ(lha_test(without.path("lha.exe"), dir.at("GAME.LZH")), c.ours ? 0 : CHECK_NOT_MADE) << c.what;
    if (have_program(LHASA)) EXPECT_EQ(lha_test(adapter("lha.exe"), dir.at("GAME.LZH")), 0) << c.what;
    EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"GAME.LZH"}) << c.what;
  }
}

// Our reading only ever passes: an archive it finds damaged is judged the old way, which
// needs lhasa; headers that fail or names that climb out fail before any tool is asked.
TEST(LhaNative, WhatOurReadingDoesNotPassIsLeftToLhasa) {
  TempDir dir;
  AdapterCopy without("lhasa = " + dir.at("no-lhasa") + "\n");
  const std::string end = lzh_end();
  std::string packed = lzh_level1({"LONG.TXT", long_text(), "-lh5-"}) + end;
  std::string stored = lzh_level0({"A.TXT", TEXT}) + end;
  struct Damage {
    const char* what;
    std::string bytes;
    int without_lhasa;
  } cases[] = {
      {"a stored member changed", flipped(stored, stored.find("member's"), 1), CHECK_NOT_MADE},
      {"-lh5- data changed", flipped(packed, packed.size() / 2, 2), CHECK_NOT_MADE},
      {"-lh5- data cut short", packed.substr(0, packed.size() - 20) + end, 1},
      {"a directory whose path has no separator after it",
       lzh_level2({"SUB", "", "-lhd-"}) + lzh_level2({"A.TXT", TEXT}) + end, CHECK_NOT_MADE},
      {"a member climbing out", lzh_level0({"..\\EVIL.TXT", TEXT}) + end, 1},
      {"a header check sum wrong", flipped(stored, 1, 1), 1},
  };
  for (const Damage& c : cases) {
    write_file(dir.at("GAME.LZH"), c.bytes);
    EXPECT_EQ(lha_test(without.path("lha.exe"), dir.at("GAME.LZH")), c.without_lhasa) << c.what;
    if (have_program(LHASA)) EXPECT_EQ(lha_test(adapter("lha.exe"), dir.at("GAME.LZH")), 1) << c.what;
  }
}
