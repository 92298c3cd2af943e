// TDCHECK, our checker of Teledisk disk images, on hand-built images; and SQZ, for which
// no tool exists here, answering with SQZ's own codes.
#include <gtest/gtest.h>

#include <cstdio>

#include "common/check_status.hpp"
#include "tests/support/adapters_archives.hpp"
#include "tests/support/adapters_support.hpp"
#include "tests/support/test_support.hpp"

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

int tdcheck_bytes(const TempDir& dir, const std::string& image) {
  write_file(dir.at("CHECKED.TD0"), image);
  return tdcheck(dir.at("CHECKED.TD0"));
}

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
      {"advanced compression", td0_bytes(tracks(), "", true), 0},
      {"advanced compression, with a comment", td0_bytes(tracks(), "Disk made for the board\r\n", true), 0},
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

// Advanced compression packs every record: the checker expands the image and checks each
// record as in a plain one. libdsk, an independent reader, reads the images made here.
TEST(TdcheckAdapter, AnImageWithAdvancedCompressionIsCheckedRecordByRecord) {
  TempDir dir;
  std::string good = td0_bytes(tracks(), "", true);
  struct Case {
    const char* what;
    std::string bytes;
    int code;
  } cases[] = {
      {"sound", good, 0},
      {"a packed byte changed", flipped(good, good.size() / 2, 1), 1},
      {"cut short", good.substr(0, good.size() * 2 / 3), 1},
      {"plain records behind a compressed header", td0_bytes(tracks()).replace(0, 2, "td"), 1},
      {"packed data that expands to nothing sound", td0_bytes({}, "", true).substr(0, 12) + "compressed data", 1},
  };
  for (const Case& c : cases) {
    write_file(dir.at("DISK.TD0"), c.bytes);
    EXPECT_EQ(tdcheck(dir.at("DISK.TD0")), c.code) << c.what;
  }
  // dsktrans stops with 1 where the tracks end (the format has more): what it read counts.
  // libdsk reads the packed stream in 512-byte blocks and mistakes a code that straddles
  // two of them, so its image packs into one block.
  const std::string DSKTRANS = "/usr/bin/dsktrans";
  if (!have_program(DSKTRANS)) return;
  auto libdsk_reads = [&](const std::string& image) {
    write_file(dir.at("IN.TD0"), image);
    std::remove(dir.at("OUT.RAW").c_str());
    run_program(DSKTRANS, {"-itype", "tele", dir.at("IN.TD0"), "-otype", "raw", dir.at("OUT.RAW"), "-format", "pcw180"});
    return host_exists(dir.at("OUT.RAW")) ? read_file(dir.at("OUT.RAW")) : std::string();
  };
  std::vector<TestTrack> small = tracks();
  for (TestTrack& track : small) {
    for (size_t i = 3; i < track.sectors.size(); ++i) track.sectors[i].data = std::string(512, '\xF6');
  }
  small[1].sectors[0].data = std::string(512, '\xF6');
  std::string text;
  while (text.size() < 512) text += "A disk for the board. ";
  small[0].sectors[0].data = text.substr(0, 512);
  std::string packed = td0_bytes(small, "", true);
  ASSERT_LT(packed.size(), 500u);
  EXPECT_EQ(tdcheck_bytes(dir, packed), 0);
  std::string from_plain = libdsk_reads(td0_bytes(small));
  EXPECT_GE(from_plain.size(), 2u * 9 * 512);
  EXPECT_TRUE(libdsk_reads(packed) == from_plain) << "libdsk reads the packed image as the plain one";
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
               // archive, 22 unknown switch; an existing archive cannot be read here, which
               // is no fault of the archive: the check was not made
  } cases[] = {
      {{"t", dir.at("GAME.SQZ")}, CHECK_NOT_MADE},
      {{"e", dir.at("GAME.SQZ"), dir.at("WORK") + "\\"}, CHECK_NOT_MADE},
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
