// PKUNPAK, PKPAK and PAK on ARC-layout archives: real ones made by arc, hand-built ones,
// and PAK archives, which keep ARC's layout. nomarch tests and unpacks, arc packs.
#include <gtest/gtest.h>

#include "tests/support/adapters_archives.hpp"
#include "tests/support/adapters_support.hpp"
#include "tests/support/test_support.hpp"

namespace {

const std::string ARC = "/usr/bin/arc";
const std::string NOMARCH = "/usr/bin/nomarch";

std::string long_text() {
  std::string text;
  for (int i = 1; i <= 300; ++i) text += "entry " + std::to_string(i) + " of the list\r\n";
  return text;
}

// An ARC archive made by arc (it crunches the long member); returns its bytes.
std::string make_real_arc(const TempDir& dir, const std::string& name) {
  write_file(dir.at("in/A.TXT"), "hello\r\n");
  write_file(dir.at("in/C.TXT"), long_text());
  EXPECT_EQ(run_program(ARC, {"a", dir.at(name), dir.at("in/A.TXT"), dir.at("in/C.TXT")}).code, 0);
  return read_file(dir.at(name));
}

}  // namespace

TEST(ArcAdapters, PkunpakAndPakTestAndUnpackGoodDamagedTruncatedAndMissingArchives) {
  SKIP_UNLESS_INSTALLED(ARC);
  SKIP_UNLESS_INSTALLED(NOMARCH);
  TempDir dir;
  std::string good = make_real_arc(dir, "GOOD.ARC");
  write_file(dir.at("GOOD.PAK"), arc_bytes({{"A.TXT", "hello\r\n"}, {"C.TXT", long_text()}}));
  write_file(dir.at("DAMAGED.ARC"), flipped(good, good.size() - 40));
  write_file(dir.at("SHORT.ARC"), good.substr(0, good.size() - 40));
  write_file(dir.at("TEXT.ARC"), "plain text\r\n");
  struct Case {
    const char* name;
    int code;  // any failure is 1 for both programs
  } cases[] = {{"GOOD.ARC", 0}, {"GOOD.PAK", 0}, {"DAMAGED.ARC", 1}, {"SHORT.ARC", 1}, {"TEXT.ARC", 1},
               {"MISSING.ARC", 1}};
  for (const Case& c : cases) {
    TempDir unpak, pak;
    EXPECT_EQ(run_program(adapter("pkunpak.exe"), {"-t", dir.at(c.name)}).code, c.code) << c.name;
    EXPECT_EQ(run_program(adapter("pkunpak.exe"), {dir.at(c.name), unpak.path()}).code, c.code) << c.name;
    EXPECT_EQ(run_program(adapter("pak.exe"), {"T", dir.at(c.name)}).code, c.code) << c.name;
    EXPECT_EQ(run_program(adapter("pak.exe"), {"E", "/WA", dir.at(c.name), pak.path()}).code, c.code) << c.name;
    std::vector<std::string> expected;
    if (c.code == 0) expected = {"A.TXT", "C.TXT"};
    EXPECT_EQ(tree_of(unpak.path()), expected) << c.name;
    EXPECT_EQ(tree_of(pak.path()), expected) << c.name;
    if (c.code == 0) {
      EXPECT_EQ(read_file(pak.at("C.TXT")), long_text()) << c.name;
    }
  }
}

TEST(ArcAdapters, PkpakAndPakPackWhatNomarchReadsBack) {
  SKIP_UNLESS_INSTALLED(ARC);
  SKIP_UNLESS_INSTALLED(NOMARCH);
  TempDir dir;
  write_file(dir.at("WORK/A.TXT"), "hello\r\n");
  write_file(dir.at("WORK/C.TXT"), long_text());
  EXPECT_EQ(run_program(adapter("pkpak.exe"), {dir.at("GAME.ARC"), dir.at("WORK") + "\\*.*"}).code, 0);
  EXPECT_EQ(run_program(adapter("pak.exe"), {"A", dir.at("GAME.PAK"), dir.at("WORK") + "\\*.*"}).code, 0);
  for (const char* name : {"GAME.ARC", "GAME.PAK"}) {
    TempDir out;
    EXPECT_EQ(run_program(adapter("pkunpak.exe"), {dir.at(name), out.path()}).code, 0) << name;
    EXPECT_EQ(tree_of(out.path()), (std::vector<std::string>{"A.TXT", "C.TXT"})) << name;
    EXPECT_EQ(read_file(out.at("C.TXT")), long_text()) << name;
  }
}

TEST(ArcAdapters, PackingRefusesNamesArcCannotHoldAndEmptyPatterns) {
  SKIP_UNLESS_INSTALLED(ARC);
  TempDir dir;
  write_file(dir.at("WORK/A.TXT"), "a");
  write_file(dir.at("LONG/readme.first.txt"), "arc would stop to ask about this name");
  write_file(dir.at("EMPTY/.keep"), "");
  struct Case {
    std::vector<std::string> pkpak;
    std::vector<std::string> pak;
    int pak_code;  // PAK: 1 file not found, 7 disk error
  } cases[] = {
      {{dir.at("L.ARC"), dir.at("LONG") + "\\*.*"}, {"A", dir.at("L.PAK"), dir.at("LONG") + "\\*.*"}, 1},
      {{dir.at("E.ARC"), dir.at("EMPTY") + "\\*.*"}, {"A", dir.at("E.PAK"), dir.at("EMPTY") + "\\*.*"}, 1},
      {{dir.at("A.TXT/X.ARC"), dir.at("WORK") + "\\*.*"}, {"A", dir.at("A.TXT/X.PAK"), dir.at("WORK") + "\\*.*"}, 7},
  };
  write_file(dir.at("A.TXT"), "a file where a directory should be");
  for (const Case& c : cases) {
    EXPECT_EQ(run_program(adapter("pkpak.exe"), c.pkpak).code, 1) << testing::PrintToString(c.pkpak);
    EXPECT_EQ(run_program(adapter("pak.exe"), c.pak).code, c.pak_code) << testing::PrintToString(c.pak);
  }
  EXPECT_EQ(tree_of(dir.path()), (std::vector<std::string>{"A.TXT", "EMPTY/", "EMPTY/.keep", "LONG/",
                                                           "LONG/readme.first.txt", "WORK/", "WORK/A.TXT"}));
}

TEST(ArcAdapters, AnyOtherCommandLineIsRefused) {
  TempDir dir;
  EXPECT_EQ(run_program(adapter("pkunpak.exe"), {"-x", dir.at("A.ARC"), dir.path()}).code, 1);
  EXPECT_EQ(run_program(adapter("pkpak.exe"), {dir.at("A.ARC")}).code, 1);
  EXPECT_EQ(run_program(adapter("pak.exe"), {"X", dir.at("A.PAK")}).code, 1);
  EXPECT_EQ(run_program(adapter("pak.exe"), {"E", dir.at("A.PAK"), dir.path()}).code, 1);
  EXPECT_NE(run_program(adapter("pak.exe"), {}).err.find("command line not accepted"), std::string::npos);
}

// PAK's crushed (10) and distilled (11) members have no reader here: the archive fails as
// damaged and says why, before any tool runs. (unar lists such members only behind a
// first member of ARC's own methods, and no archive of them could be checked.)
TEST(ArcAdapters, PakMembersCrushedOrDistilledFailAndSaySo) {
  TempDir dir;
  std::string stored = arc_bytes({{"S.TXT", "stored member\r\n"}});
  stored.resize(stored.size() - 2);  // without the end mark
  for (int method : {10, 11}) {
    std::string archive = arc_bytes({{"S.TXT", "stored member\r\n"}, {"A.TXT", "packed data here"}});
    archive[stored.size() + 1] = static_cast<char>(method);
    write_file(dir.at("GAME.PAK"), archive);
    write_file(dir.at("OUT/.keep"), "");
    ProgramRun run = run_program(adapter("pak.exe"), {"T", dir.at("GAME.PAK")});
    EXPECT_EQ(run.code, 1) << method;
    EXPECT_NE(run.err.find(method == 10 ? "PAK's crushing" : "PAK's distilling"), std::string::npos) << run.err;
    EXPECT_EQ(run_program(adapter("pak.exe"), {"E", "/WA", dir.at("GAME.PAK"), dir.at("OUT")}).code, 1);
    EXPECT_EQ(list_dir(dir.at("OUT")), std::vector<std::string>{".keep"});
  }
}
