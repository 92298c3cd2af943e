// TDCHECK, our checker of Teledisk disk images, on hand-built images; and SQZ, for which
// no tool exists here, answering with SQZ's own codes.
#include <gtest/gtest.h>

#include "tests/adapters_archives.hpp"
#include "tests/adapters_support.hpp"

namespace {

std::string counting(size_t size) {
  std::string data;
  for (size_t i = 0; i < size; ++i) data += static_cast<char>(i * 31 % 256);
  return data;
}

// Two tracks of nine 512-byte sectors in every encoding.
std::vector<TestTrack> tracks() {
  std::vector<TestTrack> result;
  for (int cylinder = 0; cylinder < 2; ++cylinder) {
    TestTrack track = {cylinder, 0, {}};
    track.sectors.push_back({1, counting(512), 0});
    track.sectors.push_back({2, std::string(512, '\xE5'), 1});
    std::string pattern;
    for (int i = 0; i < 64; ++i) pattern += "ABCDEFGH";
    track.sectors.push_back({3, pattern, 2});
    for (int number = 4; number <= 9; ++number) track.sectors.push_back({number, counting(512), 0});
    result.push_back(track);
  }
  return result;
}

int tdcheck(const std::string& path) { return run_program(adapter("tdcheck.exe"), {path}).code; }

}  // namespace

TEST(TdcheckAdapter, ASoundImagePassesAndEveryKindOfDamageFails) {
  TempDir dir;
  std::string good = td0_bytes(tracks());
  std::string with_comment = td0_bytes(tracks(), "Disk made for the board\r\n");
  size_t comment_end = with_comment.size() - good.size() + 12;
  struct Case {
    const char* what;
    std::string bytes;
    int code;  // 0 sound, 1 damaged
  } cases[] = {
      {"sound", good, 0},
      {"sound, with a comment", with_comment, 0},
      {"compressed: only the header is checked", td0_bytes({}, "", true) + "compressed data", 0},
      {"no signature", "XX" + good.substr(2), 1},
      {"header CRC", flipped(good, 4, 1), 1},
      {"comment CRC", flipped(with_comment, comment_end - 3, 1), 1},
      {"track header CRC", flipped(good, TD0_FIRST_TRACK + 1, 1), 1},
      {"sector data", flipped(good, TD0_FIRST_SECTOR_DATA + 100, 1), 1},
      {"repeated pair", flipped(good, good.find(std::string(1, '\xE5')), 1), 1},
      {"run-length pattern", flipped(good, good.find("ABCDEFGH") + 2, 1), 1},
      {"truncated", good.substr(0, good.size() / 2), 1},
      {"no end mark", good.substr(0, good.size() - 1), 1},
      {"shorter than a header", good.substr(0, 11), 1},
      {"empty", "", 1},
  };
  for (const Case& c : cases) {
    write_file(dir.at("DISK.TD0"), c.bytes);
    EXPECT_EQ(tdcheck(dir.at("DISK.TD0")), c.code) << c.what;
  }
}

TEST(TdcheckAdapter, AMissingImageAndABadCommandLineHaveCodesOfTheirOwn) {
  TempDir dir;
  EXPECT_EQ(tdcheck(dir.at("MISSING.TD0")), 2);
  EXPECT_EQ(run_program(adapter("tdcheck.exe"), {}).code, 3);
  EXPECT_EQ(run_program(adapter("tdcheck.exe"), {"-x", dir.at("A.TD0")}).code, 3);
}

TEST(SqzAdapter, AnswersWithSqzsOwnCodes) {
  TempDir dir;
  write_file(dir.at("GAME.SQZ"), "HLSQZ1 and whatever follows");
  write_file(dir.at("WORK/A.TXT"), "a");
  write_file(dir.at("EMPTY/.keep"), "");
  struct Case {
    std::vector<std::string> args;
    int code;  // 7 error opening archive, 8 error opening file to archive, 11 error creating
               // archive, 22 unknown switch, 25 unknown type of archive
  } cases[] = {
      {{"t", dir.at("GAME.SQZ")}, 25},
      {{"e", dir.at("GAME.SQZ"), dir.at("WORK") + "\\"}, 25},
      {{"t", dir.at("MISSING.SQZ")}, 7},
      {{"e", dir.at("MISSING.SQZ"), dir.at("WORK") + "\\"}, 7},
      {{"a", dir.at("NEW.SQZ"), dir.at("WORK") + "\\*.*"}, 11},
      {{"a", dir.at("NEW.SQZ"), dir.at("EMPTY") + "\\*.*"}, 8},
      {{"x", dir.at("GAME.SQZ")}, 22},
  };
  for (const Case& c : cases) {
    ProgramRun run = run_program(adapter("sqz.exe"), c.args);
    EXPECT_EQ(run.code, c.code) << testing::PrintToString(c.args);
    EXPECT_FALSE(run.err.empty());
  }
  EXPECT_EQ(tree_of(dir.at("WORK")), std::vector<std::string>{"A.TXT"});
  EXPECT_FALSE(host_exists(dir.at("NEW.SQZ")));
}
