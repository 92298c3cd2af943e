// RECOM replaces a ZIP archive's comment with the exact bytes of COMMENT.DAT, or strips
// it, by rewriting the end record; the archive stays sound, and a refused comment leaves
// it as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/adapters_archives.hpp"
#include "tests/support/adapters_support.hpp"
#include "tests/support/test_support.hpp"

namespace {

const std::string UNZIP = "/usr/bin/unzip";
constexpr size_t END_RECORD = 22;

// The comment the archive's end record holds.
std::string zip_comment(const std::string& archive) {
  size_t end = archive.rfind("PK\x05\x06");
  if (end == std::string::npos || end + END_RECORD > archive.size()) return "<no end record>";
  return archive.substr(end + END_RECORD);
}

int recom(const std::vector<std::string>& args, const std::string& dir) {
  return run_program(adapter("recom.exe"), args, dir).code;
}

}  // namespace

TEST(RecomAdapter, ReplacesTheCommentWithTheExactBytesAndStripsIt) {
  TempDir dir;
  std::string members_part = zip_bytes({{"A.TXT", "alpha\r\n"}, {"B.TXT", "beta\r\n"}}, "old comment");
  write_file(dir.at("GAME.ZIP"), members_part);
  std::string comment = "Line one\r\nLine two\nno line end change\r\r\n\x1a";
  write_file(dir.at("comment.dat"), comment);
  // velmoro passes "-s comment.dat" as one argument; the tail splits it.
  EXPECT_EQ(recom({"-s comment.dat", dir.at("GAME.ZIP")}, dir.path()), 0);
  std::string replaced = read_file(dir.at("GAME.ZIP"));
  EXPECT_EQ(zip_comment(replaced), comment);
  size_t before_length = members_part.size() - std::string("old comment").size() - 2;
  EXPECT_EQ(replaced.substr(0, before_length), members_part.substr(0, before_length));
  if (have_program(UNZIP)) {
    EXPECT_EQ(run_program(UNZIP, {"-tqq", dir.at("GAME.ZIP")}).code, 0);
  }

  EXPECT_EQ(recom({dir.at("GAME.ZIP")}, dir.path()), 0);
  std::string stripped = read_file(dir.at("GAME.ZIP"));
  EXPECT_EQ(stripped, zip_bytes({{"A.TXT", "alpha\r\n"}, {"B.TXT", "beta\r\n"}}));
  if (have_program(UNZIP)) {
    EXPECT_EQ(run_program(UNZIP, {"-tqq", dir.at("GAME.ZIP")}).code, 0);
  }
}

TEST(RecomAdapter, RefusedCommentsAndMissingFilesLeaveTheArchiveAsItWas) {
  TempDir dir;
  std::string original = zip_bytes({{"A.TXT", "alpha\r\n"}}, "keep me");
  write_file(dir.at("GAME.ZIP"), original);
  write_file(dir.at("SIGNED.DAT"), std::string("a comment holding PK\x05\x06 inside"));
  write_file(dir.at("HUGE.DAT"), std::string(65536, 'x'));
  write_file(dir.at("TEXT.ZIP"), "not a zip");
  struct Case {
    std::vector<std::string> args;
    int code;  // 1 bad command line, 2 archive missing or not a ZIP, 3 comment not usable
  } cases[] = {
      {{"-s", "SIGNED.DAT", dir.at("GAME.ZIP")}, 3},
      {{"-s", "HUGE.DAT", dir.at("GAME.ZIP")}, 3},
      {{"-s", "MISSING.DAT", dir.at("GAME.ZIP")}, 3},
      {{"-s", "SIGNED.DAT"}, 1},
      {{"-x", "SIGNED.DAT", dir.at("GAME.ZIP")}, 1},
      {{dir.at("MISSING.ZIP")}, 2},
      {{dir.at("TEXT.ZIP")}, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(recom(c.args, dir.path()), c.code) << testing::PrintToString(c.args);
  EXPECT_EQ(read_file(dir.at("GAME.ZIP")), original);
  EXPECT_EQ(read_file(dir.at("TEXT.ZIP")), "not a zip");
  EXPECT_EQ(tree_of(dir.path()), (std::vector<std::string>{"GAME.ZIP", "HUGE.DAT", "SIGNED.DAT", "TEXT.ZIP"}));
}

TEST(RecomAdapter, TheLongestCommentFitsExactly) {
  TempDir dir;
  write_file(dir.at("GAME.ZIP"), zip_bytes({{"A.TXT", "alpha\r\n"}}));
  std::string comment(65535, 'c');
  write_file(dir.at("comment.dat"), comment);
  EXPECT_EQ(recom({"-s", "comment.dat", dir.at("GAME.ZIP")}, dir.path()), 0);
  EXPECT_EQ(zip_comment(read_file(dir.at("GAME.ZIP"))), comment);
  if (have_program(UNZIP)) {
    EXPECT_EQ(run_program(UNZIP, {"-tqq", dir.at("GAME.ZIP")}).code, 0);
  }
}

// An archive that already holds the comment asked for (or none, when stripping) is the
// result already: RECOM answers done and leaves the very file in place, padding and all.
TEST(RecomAdapter, AnArchiveHoldingTheCommentAlreadyIsLeftAsItIs) {
  TempDir dir;
  const std::string comment = "Downloaded from this board.\r\n";
  write_file(dir.at("comment.dat"), comment);
  write_file(dir.at("other.dat"), comment + "!");
  std::string members_part = zip_bytes({{"A.TXT", "alpha\r\n"}});
  struct Case {
    const char* name;
    std::string archive;
    std::vector<std::string> args;
    bool rewritten;
  } cases[] = {
      {"same comment", zip_bytes({{"A.TXT", "alpha\r\n"}}, comment), {"-s", "comment.dat"}, false},
      {"same comment, padded", zip_bytes({{"A.TXT", "alpha\r\n"}}, comment) + "\x1a", {"-s", "comment.dat"}, false},
      {"no comment, stripped", members_part, {}, false},
      {"longer comment asked for", zip_bytes({{"A.TXT", "alpha\r\n"}}, comment), {"-s", "other.dat"}, true},
      {"same length, other bytes", zip_bytes({{"A.TXT", "alpha\r\n"}}, "Downloaded from that board.\r\n"),
       {"-s", "comment.dat"}, true},
      {"comment stripped", zip_bytes({{"A.TXT", "alpha\r\n"}}, comment), {}, true},
  };
  for (const Case& c : cases) {
    std::string archive = dir.at("GAME.ZIP");
    write_file(archive, c.archive);
    struct stat before = {}, after = {};
    stat(archive.c_str(), &before);
    std::vector<std::string> args = c.args;
    args.push_back(archive);
    EXPECT_EQ(recom(args, dir.path()), 0) << c.name;
    stat(archive.c_str(), &after);
    EXPECT_EQ(after.st_ino != before.st_ino, c.rewritten) << c.name;
    if (!c.rewritten) {
      EXPECT_EQ(read_file(archive), c.archive) << c.name;
    }
    if (have_program(UNZIP)) {
      EXPECT_EQ(run_program(UNZIP, {"-tqq", archive}).code, 0) << c.name;
    }
  }
}
