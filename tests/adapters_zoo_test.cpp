// The ZOO adapter on hand-built ZOO archives, read through unar's lsar and unar when the
// unar package is installed. Packing is tested in adapters_zoo_pack_test.cpp.
#include <gtest/gtest.h>

#include "common/check_status.hpp"
#include "tests/adapters_archives.hpp"
#include "tests/adapters_support.hpp"

namespace {

const std::string LSAR = "/usr/bin/lsar";
const std::string UNAR = "/usr/bin/unar";

std::vector<TestMember> members() {
  std::string text;
  for (int i = 1; i <= 40; ++i) text += "row " + std::to_string(i) + "\r\n";
  return {{"README.TXT", "read me\r\n"}, {"DOCS/MANUAL.DOC", text}, {"a long name.text", "long\r\n"}};
}

}  // namespace

TEST(ZooAdapter, TestsAndUnpacksIntoTheCurrentDirectoryFlat) {
  SKIP_UNLESS_INSTALLED(LSAR);
  SKIP_UNLESS_INSTALLED(UNAR);
  TempDir dir;
  write_file(dir.at("GAME.ZOO"), zoo_bytes(members()));
  write_file(dir.at("WORK/.keep"), "");
  EXPECT_EQ(run_program(adapter("zoo.exe"), {"-test", dir.at("GAME.ZOO")}).code, 0);
  EXPECT_EQ(run_program(adapter("zoo.exe"), {"-extract", dir.at("GAME.ZOO")}, dir.at("WORK")).code, 0);
  EXPECT_EQ(tree_of(dir.at("WORK")),
            (std::vector<std::string>{".keep", "MANUAL.DOC", "README.TXT", "a long name.text"}));
  EXPECT_EQ(read_file(dir.at("WORK/MANUAL.DOC")), members()[1].data);
}

TEST(ZooAdapter, FailsDamagedTruncatedMissingAndForeignArchivesWithOne) {
  SKIP_UNLESS_INSTALLED(LSAR);
  SKIP_UNLESS_INSTALLED(UNAR);
  TempDir dir;
  std::string good = zoo_bytes(members());
  size_t data_at = good.find("row 20");
  write_file(dir.at("DAMAGED.ZOO"), flipped(good, data_at));
  write_file(dir.at("SHORT.ZOO"), good.substr(0, data_at));
  write_file(dir.at("TEXT.ZOO"), "plain text that is long enough to hold a ZOO header\r\n");
  for (const char* name : {"DAMAGED.ZOO", "SHORT.ZOO", "TEXT.ZOO", "MISSING.ZOO"}) {
    TempDir work;
    EXPECT_EQ(run_program(adapter("zoo.exe"), {"-test", dir.at(name)}).code, 1) << name;
    EXPECT_EQ(run_program(adapter("zoo.exe"), {"-extract", dir.at(name)}, work.path()).code, 1) << name;
    EXPECT_EQ(tree_of(work.path()), std::vector<std::string>{}) << name;
  }
}

TEST(ZooAdapter, ACommandLineZooDoesNotTakeFailsWithOne) {
  TempDir dir;
  write_file(dir.at("GAME.ZOO"), zoo_bytes(members()));
  EXPECT_EQ(run_program(adapter("zoo.exe"), {"-list", dir.at("GAME.ZOO")}).code, 1);
  EXPECT_EQ(run_program(adapter("zoo.exe"), {"-add", dir.at("NEW.ZOO")}).code, 1);
}

TEST(ZooAdapter, WithoutUnarTheArchiveIsNotCheckedAndTheMessageSaysWhy) {
  TempDir dir;
  AdapterCopy tools("unar = " + dir.at("no-unar") + "\nlsar = " + dir.at("no-lsar") + "\n");
  write_file(dir.at("GAME.ZOO"), zoo_bytes(members()));
  ProgramRun run = run_program(tools.path("zoo.exe"), {"-test", dir.at("GAME.ZOO")});
  EXPECT_EQ(run.code, CHECK_NOT_MADE);
  EXPECT_NE(run.err.find("cannot start " + dir.at("no-lsar")), std::string::npos) << run.err;
}
