// The ARJ adapter on real archives made by arj: test, flat unpacking, packing and the
// archive comment, with ARJ's own exit codes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/support/adapters_archives.hpp"
#include "tests/support/adapters_support.hpp"
#include "tests/support/test_support.hpp"

namespace {

const std::string ARJ = "/usr/bin/arj";

std::string long_text() {
  std::string text;
  for (int i = 1; i <= 300; ++i) text += "record " + std::to_string(i) + " of the file\r\n";
  return text;
}

// An ARJ archive of three members made by arj; returns its bytes.
std::string make_real_arj(const TempDir& dir, const std::string& name) {
  write_file(dir.at("in/A.TXT"), "hello\r\n");
  write_file(dir.at("in/B.DOC"), "second\n");
  write_file(dir.at("in/C.TXT"), long_text());
  EXPECT_EQ(run_program(ARJ, {"a", "-i", "-y", "-e", dir.at(name), dir.at("in/A.TXT"), dir.at("in/B.DOC"),
                              dir.at("in/C.TXT")})
                .code,
            0);
  return read_file(dir.at(name));
}

// The archive comment as arj lists it: the lines between the header and the table.
bool arj_lists_comment(const std::string& archive, const std::string& line) {
  return run_program(ARJ, {"l", archive}).out.find(line) != std::string::npos;
}

}  // namespace

TEST(ArjAdapter, TestsAndUnpacksGoodDamagedTruncatedAndMissingArchives) {
  SKIP_UNLESS_INSTALLED(ARJ);
  TempDir dir;
  std::string good = make_real_arj(dir, "GOOD.ARJ");
  write_file(dir.at("DAMAGED.ARJ"), flipped(good, good.size() / 2));
  write_file(dir.at("SHORT.ARJ"), good.substr(0, good.size() / 2));
  write_file(dir.at("TEXT.ARJ"), "plain text\r\n");
  struct Case {
    const char* name;
    int code;  // ARJ: 0 sound, 3 CRC or header error, 6 could not open
  } cases[] = {{"GOOD.ARJ", 0}, {"DAMAGED.ARJ", 3}, {"SHORT.ARJ", 3}, {"MISSING.ARJ", 6}, {"TEXT.ARJ", 3}};
  for (const Case& c : cases) {
    TempDir work;
    EXPECT_EQ(run_program(adapter("arj.exe"), {"t", dir.at(c.name)}).code, c.code) << c.name;
    EXPECT_EQ(run_program(adapter("arj.exe"), {"e", "-y", dir.at(c.name), work.path()}).code, c.code) << c.name;
    std::vector<std::string> expected;
    if (c.code == 0) expected = {"A.TXT", "B.DOC", "C.TXT"};
    EXPECT_EQ(tree_of(work.path()), expected) << c.name;
  }
  TempDir work;
  run_program(adapter("arj.exe"), {"e", "-y", dir.at("GOOD.ARJ"), work.path()});
  EXPECT_EQ(read_file(work.at("C.TXT")), long_text());
}

TEST(ArjAdapter, UnpacksStoredPathsFlat) {
  SKIP_UNLESS_INSTALLED(ARJ);
  TempDir dir;
  write_file(dir.at("DEEP.ARJ"), arj_bytes({{"SUB/DIR/D.TXT", "deep\r\n"}, {"E.TXT", "top\r\n"}}));
  EXPECT_EQ(run_program(adapter("arj.exe"), {"t", dir.at("DEEP.ARJ")}).code, 0);
  EXPECT_EQ(run_program(adapter("arj.exe"), {"e", "-y", dir.at("DEEP.ARJ"), dir.path()}).code, 0);
  EXPECT_EQ(read_file(dir.at("D.TXT")), "deep\r\n");
  EXPECT_EQ(read_file(dir.at("E.TXT")), "top\r\n");
  EXPECT_FALSE(host_exists(dir.at("SUB")));
}

TEST(ArjAdapter, PacksAPatternButNeverTheWholeDirectoryForNoFiles) {
  SKIP_UNLESS_INSTALLED(ARJ);
  TempDir dir;
  write_file(dir.at("WORK/A.TXT"), "a\r\n");
  write_file(dir.at("WORK/B.TXT"), long_text());
  write_file(dir.at("EMPTY/.keep"), "");
  write_file(dir.at("FILE"), "not a directory");
  EXPECT_EQ(run_program(adapter("arj.exe"), {"a", "-y", "-e", dir.at("GAME.ARJ"), dir.at("WORK") + "\\*.*"}).code, 0);
  TempDir out;
  EXPECT_EQ(run_program(adapter("arj.exe"), {"e", "-y", dir.at("GAME.ARJ"), out.path()}).code, 0);
  EXPECT_EQ(tree_of(out.path()), (std::vector<std::string>{"A.TXT", "B.TXT"}));
  EXPECT_EQ(read_file(out.at("B.TXT")), long_text());
  // arj itself would pack its whole current directory when given no file.
  EXPECT_EQ(run_program(adapter("arj.exe"), {"a", "-y", "-e", dir.at("NONE.ARJ"), dir.at("EMPTY") + "\\*.*"}).code, 1);
  EXPECT_FALSE(host_exists(dir.at("NONE.ARJ")));
  EXPECT_NE(run_program(adapter("arj.exe"), {"a", "-y", "-e", dir.at("FILE/X.ARJ"), dir.at("WORK") + "\\*.*"}).code, 0);
}

TEST(ArjAdapter, SetsAndClearsTheArchiveComment) {
  SKIP_UNLESS_INSTALLED(ARJ);
  TempDir dir;
  make_real_arj(dir, "GAME.ARJ");
  write_file(dir.at("comment.dat"), "Welcome to the board\r\nSecond line\r\n");
  // velmoro names comment.dat relative to its own directory, where it starts the tool.
  EXPECT_EQ(run_program(adapter("arj.exe"), {"c", "-y", dir.at("GAME.ARJ"), "-zcomment.dat"}, dir.path()).code, 0);
  EXPECT_TRUE(arj_lists_comment(dir.at("GAME.ARJ"), "Welcome to the board"));
  EXPECT_TRUE(arj_lists_comment(dir.at("GAME.ARJ"), "Second line"));
  EXPECT_EQ(run_program(adapter("arj.exe"), {"t", dir.at("GAME.ARJ")}).code, 0);
  EXPECT_EQ(run_program(adapter("arj.exe"), {"c", "-y", dir.at("GAME.ARJ"), "-zNUL"}).code, 0);
  EXPECT_FALSE(arj_lists_comment(dir.at("GAME.ARJ"), "Welcome to the board"));
  EXPECT_EQ(run_program(adapter("arj.exe"), {"t", dir.at("GAME.ARJ")}).code, 0);

  EXPECT_EQ(run_program(adapter("arj.exe"), {"c", "-y", dir.at("GAME.ARJ"), "-zMISSING.DAT"}, dir.path()).code, 6);
  EXPECT_EQ(run_program(adapter("arj.exe"), {"c", "-y", dir.at("NONE.ARJ"), "-zNUL"}).code, 6);
}

TEST(ArjAdapter, AnyOtherCommandLineGetsTheBadParametersCode) {
  TempDir dir;
  std::vector<std::vector<std::string>> lines = {
      {}, {"t"}, {"x", dir.at("A.ARJ")}, {"e", dir.at("A.ARJ"), dir.path()}, {"a", "-y", dir.at("A.ARJ")},
      {"c", "-y", dir.at("A.ARJ"), "-z"}, {"c", "-y", dir.at("A.ARJ")}};
  for (const auto& line : lines) {
    EXPECT_EQ(run_program(adapter("arj.exe"), line).code, 7) << testing::PrintToString(line);
  }
}

// Members arj's Unix port makes as links or special files: hard links to a board file by
// the name arj resolves against its working directory, or climbing out of it, a symbolic
// link, a plain file type marked special by its extended header, and other file types.
// Each fails as damaged on velmoro's command lines ("t" and "e"), with the adapter
// started in a board-like directory, into an empty target (the confined way) and into one
// holding a file (the private tree); the board's files keep their bytes, mode and time.
TEST(ArjAdapter, LinksAndSpecialMembersFailAndTheBoardStaysAsItWas) {
  SKIP_UNLESS_INSTALLED(ARJ);
  struct Case {
    const char* what;
    std::string member;
  } cases[] = {
      {"a hard link to a board file", arj_special_member("LINKED.TXT", "users.txt", ARJ_UNIX_SPECIAL, ARJ_HARD_LINK)},
      {"a hard link to the settings", arj_special_member("CFG.TXT", "velmoro.cfg", ARJ_UNIX_SPECIAL, ARJ_HARD_LINK)},
      {"a hard link climbing out", arj_special_member("UP.TXT", "../board/users.txt", ARJ_UNIX_SPECIAL, ARJ_HARD_LINK)},
      {"a symbolic link", arj_special_member("ALIAS.TXT", "users.txt", ARJ_UNIX_SPECIAL, ARJ_SYMBOLIC_LINK)},
      {"a binary member marked special", arj_special_member("PLAIN.TXT", "users.txt", 0, ARJ_HARD_LINK)},
      {"a volume label", arj_special_member("LABEL", "", 4, 0)},
  };
  for (const Case& c : cases) {
    for (bool holds_a_file : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (holds_a_file ? ", target holding a file" : ", empty target"));
      TempDir dir;
      write_file(dir.at("board/users.txt"), "SYSOP|secret\r\n");
      write_file(dir.at("board/velmoro.cfg"), "work = WORK\r\n");
      ASSERT_EQ(chmod(dir.at("board/users.txt").c_str(), 0600), 0);
      if (holds_a_file) write_file(dir.at("target/OLD.TXT"), "old");
      std::filesystem::create_directories(dir.at("target"));
      std::string archive = dir.at("board/UP.ARJ");
      write_file(archive, arj_archive({c.member}));
      std::vector<std::string> board = file_states(dir.at("board"));
      std::vector<std::string> target = file_states(dir.at("target"));
      EXPECT_EQ(run_program(adapter("arj.exe"), {"t", "UP.ARJ"}, dir.at("board")).code, 3);
      EXPECT_EQ(run_program(adapter("arj.exe"), {"e", "-y", "UP.ARJ", dir.at("target")}, dir.at("board")).code, 3);
      EXPECT_EQ(file_states(dir.at("board")), board);
      EXPECT_EQ(file_states(dir.at("target")), target);
      EXPECT_EQ(tree_of(dir.at("target")), holds_a_file ? std::vector<std::string>{"OLD.TXT"} : std::vector<std::string>{});
    }
  }
}
