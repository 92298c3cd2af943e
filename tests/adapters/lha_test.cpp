// The LHA adapter on hand-built LZH archives (no Debian tool makes them): lhasa tests and
// unpacks them, but only after the adapter has found sound LZH headers, because lhasa
// passes random data, text and empty files. The adapter's own packer has its tests in
// lha_pack_test.cpp.
#include <gtest/gtest.h>

#include "tests/support/adapters_archives.hpp"
#include "tests/support/adapters_support.hpp"
#include "tests/support/test_support.hpp"

namespace {

const std::string LHASA = "/usr/bin/lhasa";

std::vector<TestMember> members() {
  std::string text;
  for (int i = 1; i <= 50; ++i) text += "line " + std::to_string(i) + "\r\n";
  return {{"README.TXT", "read me\r\n"}, {"DATA/GAME.DAT", text}};
}

}  // namespace

TEST(LhaAdapter, TestsAndUnpacksEveryHeaderLevelRestoringTheStoredCase) {
  SKIP_UNLESS_INSTALLED(LHASA);
  for (int level : {0, 1, 2}) {
    TempDir dir;
    write_file(dir.at("GAME.LZH"), lzh_bytes(members(), level));
    EXPECT_EQ(run_program(adapter("lha.exe"), {"t", "-m", "/n2", dir.at("GAME.LZH")}).code, 0) << level;
    write_file(dir.at("WORK/.keep"), "");
    EXPECT_EQ(run_program(adapter("lha.exe"), {"e", "/n2", dir.at("GAME.LZH"), dir.at("WORK") + "\\"}).code, 0)
        << level;
    EXPECT_EQ(tree_of(dir.at("WORK")), (std::vector<std::string>{".keep", "GAME.DAT", "README.TXT"})) << level;
    EXPECT_EQ(read_file(dir.at("WORK/GAME.DAT")), members()[1].data) << level;
  }
}

// lhasa lower-cases all-uppercase names, so names differing only in case may reach the
// target under one name or under two: either way one file stays, the last stored member's.
TEST(LhaAdapter, NamesDifferingOnlyInCaseEndAsOneFile) {
  SKIP_UNLESS_INSTALLED(LHASA);
  struct Case {
    std::vector<TestMember> members;
    std::string kept;
  } cases[] = {
      {{{"A/README.TXT", "first\r\n"}, {"B/README.TXT", "second\r\n"}}, "README.TXT"},
      {{{"README.TXT", "first\r\n"}, {"SUB/ReadMe.txt", "second\r\n"}}, "ReadMe.txt"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    write_file(dir.at("CASE.LZH"), lzh_bytes(c.members, 2));
    write_file(dir.at("WORK/.keep"), "");
    EXPECT_EQ(run_program(adapter("lha.exe"), {"e", "/n2", dir.at("CASE.LZH"), dir.at("WORK") + "\\"}).code, 0);
    EXPECT_EQ(files_in(dir.at("WORK")),
              (std::vector<std::pair<std::string, std::string>>{{".keep", ""}, {c.kept, "second\r\n"}}));
  }
}

TEST(LhaAdapter, FailsDamagedTruncatedMissingAndNonArchivesThatLhasaWouldPass) {
  SKIP_UNLESS_INSTALLED(LHASA);
  TempDir dir;
  std::string good = lzh_bytes(members(), 2);
  size_t data_at = good.find("line 20");
  write_file(dir.at("DAMAGED.LZH"), flipped(good, data_at));
  write_file(dir.at("BADHEAD.LZH"), flipped(lzh_bytes(members(), 0), 10, 1));
  write_file(dir.at("SHORT.LZH"), good.substr(0, data_at));
  write_file(dir.at("TEXT.LZH"), "This is a plain text file, not an archive.\r\n");
  write_file(dir.at("EMPTY.LZH"), "");
  std::string noise;
  for (int i = 0; i < 4096; ++i) noise += static_cast<char>((i * 7919 + 13) % 251);
  write_file(dir.at("NOISE.LZH"), noise);
  struct Case {
    const char* name;
    int code;  // LHA: 1 CRC error, 2 fatal error
  } cases[] = {{"DAMAGED.LZH", 1}, {"BADHEAD.LZH", 1}, {"SHORT.LZH", 1}, {"TEXT.LZH", 1},
               {"EMPTY.LZH", 1},   {"NOISE.LZH", 1},   {"MISSING.LZH", 2}};
  for (const Case& c : cases) {
    TempDir work;
    EXPECT_EQ(run_program(adapter("lha.exe"), {"t", "-m", "/n2", dir.at(c.name)}).code, c.code) << c.name;
    EXPECT_EQ(run_program(adapter("lha.exe"), {"e", "/n2", dir.at(c.name), work.path() + "\\"}).code, c.code)
        << c.name;
    EXPECT_EQ(tree_of(work.path()), std::vector<std::string>{}) << c.name;
  }
  EXPECT_EQ(run_program(LHASA, {"t", dir.at("TEXT.LZH")}).code, 0) << "lhasa alone passes a text file";
}

// The archive is looked for behind whatever leads it, as lhasa looks (a self-extractor's
// program of any system), but not behind a damaged first header.
TEST(LhaAdapter, ReadsASelfExtractorAndAnArchiveBehindJunkButNotBehindABadHeader) {
  SKIP_UNLESS_INSTALLED(LHASA);
  TempDir dir;
  std::string archive = lzh_bytes(members(), 1);
  write_file(dir.at("GAME.EXE"), "MZ" + std::string(1500, '\0') + archive);
  write_file(dir.at("JUNK.LZH"), std::string(1500, '\0') + archive);
  write_file(dir.at("BADHEAD.LZH"), flipped(archive, 1, 1) + archive);
  EXPECT_EQ(run_program(adapter("lha.exe"), {"t", "-m", "/n2", dir.at("GAME.EXE")}).code, 0);
  EXPECT_EQ(run_program(LHASA, {"t", dir.at("JUNK.LZH")}).code, 0);
  EXPECT_EQ(run_program(adapter("lha.exe"), {"t", "-m", "/n2", dir.at("JUNK.LZH")}).code, 0);
  EXPECT_EQ(run_program(adapter("lha.exe"), {"t", "-m", "/n2", dir.at("BADHEAD.LZH")}).code, 1);
}
