// velmoro-uplist run as a program: "create DIR" makes an empty UPLIST.BBS and never
// replaces what has the name; "list DIR" shows each record with its control characters
// escaped and leaves the file as it was.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/test_support.hpp"

namespace fs = std::filesystem;

namespace {

constexpr size_t RECORD = 176;

// An UPLIST.BBS image: the count, an unused byte, then each record's name field, its
// description length byte at 53 and the description.
std::string list_bytes(uint16_t count, const std::vector<std::pair<std::string, std::string>>& records,
                       int length_override = -1) {
  std::string bytes(3, '\0');
  bytes[0] = static_cast<char>(count & 0xFF);
  bytes[1] = static_cast<char>(count >> 8);
  for (const auto& [name, description] : records) {
    std::string record(RECORD, '\0');
    record.replace(0, name.size(), name);
    record[53] = static_cast<char>(length_override >= 0 ? length_override : static_cast<int>(description.size()));
    record.replace(54, description.size(), description);
    bytes += record;
  }
  return bytes;
}

ProgramRun uplist(const std::vector<std::string>& args) { return run_program(VELMORO_UPLIST_PATH, args); }

}  // namespace

TEST(VelmoroUplist, CreateMakesAnEmptyListThatListsNothing) {
  TempDir dir;
  ProgramRun run = uplist({"create", dir.path()});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(read_file(dir.at("UPLIST.BBS")), std::string(3, '\0'));
  EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"UPLIST.BBS"});
  run = uplist({"list", dir.path() + "/"});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
}

// Whatever already has the name, in any case, stays as it was: a board's list of uploads,
// a link to a file elsewhere, a directory.
TEST(VelmoroUplist, CreateNeverReplacesWhatHasTheName) {
  const std::string records = list_bytes(1, {{"GAME.ZIP", "A game"}});
  const struct {
    const char* what;
    std::function<void(const TempDir&, const TempDir&)> lay_out;
  } cases[] = {
      {"a list", [&](const TempDir& d, const TempDir&) { write_file(d.at("UPLIST.BBS"), records); }},
      {"a list in lower case", [&](const TempDir& d, const TempDir&) { write_file(d.at("uplist.bbs"), records); }},
      {"a link to a file elsewhere",
       [&](const TempDir& d, const TempDir& o) {
         write_file(o.at("precious"), records);
         fs::create_symlink(o.at("precious"), d.at("UPLIST.BBS"));
       }},
      {"a dangling link", [&](const TempDir& d, const TempDir& o) { fs::create_symlink(o.at("new"), d.at("UPLIST.BBS")); }},
      {"a directory", [&](const TempDir& d, const TempDir&) { fs::create_directories(d.at("UPLIST.BBS/x")); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir, outside;
    c.lay_out(dir, outside);
    std::vector<std::string> before = list_dir(dir.path()), outside_before = list_dir(outside.path());
    ProgramRun run = uplist({"create", dir.path()});
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("exists already"), std::string::npos) << run.err;
    EXPECT_EQ(list_dir(dir.path()), before);
    EXPECT_EQ(list_dir(outside.path()), outside_before);
    if (fs::is_regular_file(dir.at("uplist.bbs"))) {
      EXPECT_EQ(read_file(dir.at("uplist.bbs")), records);
    }
    if (fs::exists(outside.at("precious"))) {
      EXPECT_EQ(read_file(outside.at("precious")), records);
    }
  }
  TempDir dir;
  write_file(dir.at("FILE"), "x");
  EXPECT_EQ(uplist({"create", dir.at("FILE")}).code, 1) << "not a directory";
  EXPECT_EQ(uplist({"create", dir.at("MISSING")}).code, 1);
  EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"FILE"});
}

// The names and descriptions are the uploaders' bytes: a terminal escape or a line break
// among them is shown escaped, a length byte past the field is cut to it, and records the
// count announces but the file does not hold are noted, not read.
TEST(VelmoroUplist, ListShowsEachRecordEscapedAndLeavesTheFileAsItWas) {
  TempDir dir;
  const std::string bytes =
      list_bytes(4, {{"GAME.ZIP", "A game of skill"},
                     {"E\x1b[2JVIL.ZIP", "line\r\nX-Injected: 1\x07"},
                     {"LONG.ARJ", std::string(60, 'd') + "past"}},
                 -1);
  std::string image = bytes;
  image[3 + 2 * RECORD + 53] = static_cast<char>(200);  // the third record's length byte
  write_file(dir.at("UPLIST.BBS"), image);
  ProgramRun run = uplist({"list", dir.path()});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out,
            "GAME.ZIP      A game of skill\n"
            "E^[[2JVIL.ZIP  line^M^JX-Injected: 1^G\n"
            "LONG.ARJ      " + std::string(60, 'd') + "\n");
  EXPECT_NE(run.err.find("announces 4 records but holds 3 whole"), std::string::npos) << run.err;
  EXPECT_EQ(read_file(dir.at("UPLIST.BBS")), image);
  EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"UPLIST.BBS"});
}

TEST(VelmoroUplist, WhatCannotBeListedOrIsNoCommandFails) {
  TempDir dir;
  fs::create_directories(dir.at("EMPTY"));
  fs::create_directories(dir.at("SHORT"));
  write_file(dir.at("SHORT/UPLIST.BBS"), std::string(2, '\0'));
  fs::create_directories(dir.at("LINK"));
  write_file(dir.at("target"), list_bytes(1, {{"GAME.ZIP", "A game"}}));
  fs::create_symlink(dir.at("target"), dir.at("LINK/UPLIST.BBS"));
  const struct {
    std::vector<std::string> args;
    int code;
  } cases[] = {
      {{"list", dir.at("EMPTY")}, 1},
      {{"list", dir.at("SHORT")}, 1},
      {{"list", dir.at("LINK")}, 1},
      {{}, 2},
      {{"list"}, 2},
      {{"remove", dir.path()}, 2},
      {{"create", ""}, 2},
      {{"create", dir.path(), "extra"}, 2},
  };
  for (const auto& c : cases) {
    ProgramRun run = uplist(c.args);
    EXPECT_EQ(run.code, c.code) << testing::PrintToString(c.args);
    EXPECT_EQ(run.out, "") << testing::PrintToString(c.args);
    EXPECT_FALSE(run.err.empty()) << testing::PrintToString(c.args);
  }
  EXPECT_EQ(read_file(dir.at("SHORT/UPLIST.BBS")), std::string(2, '\0'));
  EXPECT_FALSE(fs::exists(dir.at("EMPTY/UPLIST.BBS")));
}
