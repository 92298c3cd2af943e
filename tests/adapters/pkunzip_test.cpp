// PKUNZIP and PKZIP on real ZIP archives made by zip: their exit codes carry the DOS
// programs' meanings, unpacking is flat, and a failure leaves nothing behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>

#include "common/check_status.hpp"
#include "tests/support/adapters_archives.hpp"
#include "tests/support/adapters_support.hpp"
#include "tests/support/test_support.hpp"

namespace {

const std::string ZIP = "/usr/bin/zip";
const std::string UNZIP = "/usr/bin/unzip";

std::string long_text() {
  std::string text;
  for (int i = 1; i <= 200; ++i) text += "line " + std::to_string(i) + " of the text\r\n";
  return text;
}

const std::vector<std::pair<std::string, std::string>> MEMBERS = {
    {"A.TXT", "hello\r\n"}, {"B.DOC", "second file\n"}, {"C.TXT", long_text()}};

// A ZIP of MEMBERS made by zip; returns its bytes.
std::string make_real_zip(const TempDir& dir, const std::string& name) {
  std::vector<std::string> args = {"-j", "-q", "-X", dir.at(name)};
  for (const auto& [member, content] : MEMBERS) {
    write_file(dir.at("in/" + member), content);
    args.push_back(dir.at("in/" + member));
  }
  EXPECT_EQ(run_program(ZIP, args).code, 0);
  return read_file(dir.at(name));
}

int year_of(const std::string& path) {
  struct stat info;
  stat(path.c_str(), &info);
  std::tm parts;
  localtime_r(&info.st_mtime, &parts);
  return parts.tm_year + 1900;
}

}  // namespace

TEST(PkunzipAdapter, TestsGoodDamagedTruncatedMissingAndForeignArchives) {
  SKIP_UNLESS_INSTALLED(ZIP);
  SKIP_UNLESS_INSTALLED(UNZIP);
  TempDir dir;
  std::string good = make_real_zip(dir, "GOOD.ZIP");
  write_file(dir.at("DAMAGED.ZIP"), flipped(good, good.size() / 2));
  write_file(dir.at("SHORT.ZIP"), good.substr(0, good.size() - 30));
  write_file(dir.at("TEXT.ZIP"), "not an archive at all\r\n");
  struct Case {
    const char* name;
    int code;  // PKUNZIP: 0 sound, 3 error in the ZIP archive, 9 not found
  } cases[] = {{"GOOD.ZIP", 0}, {"DAMAGED.ZIP", 3}, {"SHORT.ZIP", 3}, {"MISSING.ZIP", 9}, {"TEXT.ZIP", 3}};
  for (const Case& c : cases) {
    EXPECT_EQ(run_program(adapter("pkunzip.exe"), {"-t", dir.at(c.name)}).code, c.code) << c.name;
  }
}

TEST(PkunzipAdapter, UnpacksFlatKeepingContentAndDatesAndLeavesNothingOfAFailure) {
  SKIP_UNLESS_INSTALLED(ZIP);
  SKIP_UNLESS_INSTALLED(UNZIP);
  TempDir dir;
  std::string good = make_real_zip(dir, "GOOD.ZIP");
  write_file(dir.at("DEEP.ZIP"), zip_bytes({{"SUB/DIR/D.TXT", "deep\r\n"}, {"E.TXT", "top\r\n"}}));
  write_file(dir.at("DAMAGED.ZIP"), flipped(good, good.size() / 2));
  write_file(dir.at("WORK/KEEP.TXT"), "was here");

  EXPECT_EQ(run_program(adapter("pkunzip.exe"), {"-o", dir.at("GOOD.ZIP"), dir.at("WORK")}).code, 0);
  EXPECT_EQ(files_in(dir.at("WORK")), (std::vector<std::pair<std::string, std::string>>{
                                          MEMBERS[0], MEMBERS[1], MEMBERS[2], {"KEEP.TXT", "was here"}}));
  EXPECT_EQ(run_program(adapter("pkunzip.exe"), {"-o", dir.at("DEEP.ZIP"), dir.at("WORK")}).code, 0);
  EXPECT_EQ(read_file(dir.at("WORK/D.TXT")), "deep\r\n");
  EXPECT_EQ(year_of(dir.at("WORK/D.TXT")), 1995);  // the date test reads members' dates

  TempDir other;
  write_file(other.at("KEEP.TXT"), "was here");
  EXPECT_EQ(run_program(adapter("pkunzip.exe"), {"-o", dir.at("DAMAGED.ZIP"), other.path()}).code, 3);
  EXPECT_EQ(tree_of(other.path()), std::vector<std::string>{"KEEP.TXT"});
}

// A member whose local header names it otherwise than the central directory does is left
// to unzip, which unpacks it with a warning over two lines: the warning fails the unpacking,
// and its reason is the whole of it, not only its last line.
TEST(PkunzipAdapter, AnUnpackingThatEndsInAWarningGivesTheWholeWarningAsItsReason) {
  SKIP_UNLESS_INSTALLED(UNZIP);
  TempDir dir;
  std::string zip = zip_bytes({{"PROGRAM.EXE", "MZ code"}, {"DESC.SDI", "A game"}});
  zip[30 + 10] = 'X';  // the first local header's name: PROGRAM.EXX
  write_file(dir.at("NAMES.ZIP"), zip);
  std::filesystem::create_directories(dir.at("WORK"));
  ProgramRun run = run_program(adapter("pkunzip.exe"), {"-o", dir.at("NAMES.ZIP"), dir.at("WORK")});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(tree_of(dir.at("WORK")), std::vector<std::string>{});
  std::string reason = run.err.substr(run.err.rfind("PKUNZIP: "));
  EXPECT_EQ(reason, "PKUNZIP: unzip says: PROGRAM.EXE: mismatching \"local\" filename (PROGRAM.EXX), continuing with "
                    "\"central\" filename version; done with warnings\n");
}

TEST(PkunzipAdapter, TakesDosPathsAndSelfExtractors) {
  SKIP_UNLESS_INSTALLED(ZIP);
  SKIP_UNLESS_INSTALLED(UNZIP);
  TempDir dir;
  std::string good = make_real_zip(dir, "Game.zip");
  std::string dos_dir = "C:" + dir.path();
  for (char& ch : dos_dir) ch = ch == '/' ? '\\' : ch;
  write_file(dir.at("Work/.keep"), "");
  EXPECT_EQ(run_program(adapter("pkunzip.exe"), {"-t", dos_dir + "\\GAME.ZIP"}).code, 0);
  EXPECT_EQ(run_program(adapter("pkunzip.exe"), {"-o", dos_dir + "\\game.zip", dos_dir + "\\WORK"}).code, 0);
  EXPECT_EQ(read_file(dir.at("Work/A.TXT")), "hello\r\n");

  // A self-extractor: a program in front of the archive, the offsets adjusted as
  // PKZIP's own self-extractors have them.
  write_file(dir.at("SETUP.EXE"), "MZ" + std::string(3000, '\x90') + good);
  ASSERT_EQ(run_program(ZIP, {"-A", "-q", dir.at("SETUP.EXE")}).code, 0);
  EXPECT_EQ(run_program(adapter("pkunzip.exe"), {"-t", dir.at("SETUP.EXE")}).code, 0);
  write_file(dir.at("PLAIN.EXE"), "MZ" + std::string(3000, '\x90'));
  EXPECT_EQ(run_program(adapter("pkunzip.exe"), {"-t", dir.at("PLAIN.EXE")}).code, 3);
}

// Members whose names differ only in case, or that stand in nested directories, come out
// as DOS would leave them: one file a name, the last stored member's.
TEST(PkunzipAdapter, NamesDifferingOnlyInCaseAndNestedMembersEndAsDosWouldLeaveThem) {
  SKIP_UNLESS_INSTALLED(UNZIP);
  TempDir dir;
  write_file(dir.at("CASE.ZIP"), zip_bytes({{"DOCS/README.TXT", "first\r\n"},
                                            {"x/y/z/DEEP.TXT", "deep\r\n"},
                                            {"src/Readme.txt", "second\r\n"},
                                            {"A/B.TXT", "old b\r\n"},
                                            {"C/D/B.TXT", "new b\r\n"}}));
  write_file(dir.at("WORK/readme.TXT"), "was here");
  EXPECT_EQ(run_program(adapter("pkunzip.exe"), {"-o", dir.at("CASE.ZIP"), dir.at("WORK")}).code, 0);
  EXPECT_EQ(files_in(dir.at("WORK")), (std::vector<std::pair<std::string, std::string>>{
                                          {"B.TXT", "new b\r\n"}, {"DEEP.TXT", "deep\r\n"}, {"readme.TXT", "second\r\n"}}));
}

// unzip ignores the file size limit's signal and fails with its write error at it: an
// archive whose headers understate a member still fails as damaged, not as a write error.
TEST(PkunzipAdapter, AnArchiveOverTheByteLimitFailsAsDamagedEvenWhenItsHeadersUnderstateIt) {
  SKIP_UNLESS_INSTALLED(UNZIP);
  TempDir dir;
  std::string bytes = zip_bytes({{"BIG.TXT", std::string(5000, 'x')}});
  for (const char* signature : {"PK\x03\x04", "PK\x01\x02"}) {
    size_t at = bytes.find(signature);
    size_t size_field = at + (signature[2] == '\x03' ? 22 : 24);
    bytes.replace(size_field, 4, std::string("\x0a\0\0\0", 4));
  }
  write_file(dir.at("LIAR.ZIP"), bytes);
  write_file(dir.at("WORK/.keep"), "");
  AdapterCopy tools("max_bytes = 1000\n");
  ProgramRun run = run_program(tools.path("pkunzip.exe"), {"-o", dir.at("LIAR.ZIP"), dir.at("WORK")});
  EXPECT_EQ(run.code, 3) << run.err;
  EXPECT_EQ(tree_of(dir.at("WORK")), std::vector<std::string>{".keep"});
}

TEST(PkunzipAdapter, AnyOtherCommandLineGetsTheBadParametersCode) {
  TempDir dir;
  write_file(dir.at("A.ZIP"), zip_bytes({{"A.TXT", "a"}}));
  std::vector<std::vector<std::string>> lines = {
      {}, {"-t"}, {"-x", dir.at("A.ZIP")}, {"-o", dir.at("A.ZIP")}, {"-t", dir.at("A.ZIP"), dir.path()}};
  for (const auto& line : lines) {
    ProgramRun run = run_program(adapter("pkunzip.exe"), line);
    EXPECT_EQ(run.code, 10) << testing::PrintToString(line);
    EXPECT_NE(run.err.find("command line not accepted"), std::string::npos);
  }
}

TEST(PkzipAdapter, PacksTheFilesOfAPatternAndTheResultTestsSound) {
  SKIP_UNLESS_INSTALLED(ZIP);
  SKIP_UNLESS_INSTALLED(UNZIP);
  TempDir dir;
  for (const auto& [member, content] : MEMBERS) write_file(dir.at("WORK/" + member), content);
  write_file(dir.at("WORK/.hidden"), "not packed");
  EXPECT_EQ(run_program(adapter("pkzip.exe"), {"-ex", dir.at("UP/GAME.ZIP"), dir.at("WORK") + "\\*.*"}).code, 14)
      << "no upload directory yet: the archive cannot be written";
  write_file(dir.at("UP/.keep"), "");
  EXPECT_EQ(run_program(adapter("pkzip.exe"), {"-ex", dir.at("UP/GAME.ZIP"), dir.at("WORK") + "\\*.*"}).code, 0);
  EXPECT_EQ(run_program(adapter("pkzip.exe"), {"-ex", "-!", dir.at("UP/ONE.ZIP"), dir.at("WORK/B.DOC")}).code, 0);

  EXPECT_EQ(run_program(adapter("pkunzip.exe"), {"-t", dir.at("UP/GAME.ZIP")}).code, 0);
  EXPECT_EQ(run_program(adapter("pkunzip.exe"), {"-o", dir.at("UP/GAME.ZIP"), dir.at("OUT")}).code, CHECK_NOT_MADE)
      << "the target directory must exist";
  write_file(dir.at("OUT/.keep"), "");
  EXPECT_EQ(run_program(adapter("pkunzip.exe"), {"-o", dir.at("UP/GAME.ZIP"), dir.at("OUT")}).code, 0);
  EXPECT_EQ(tree_of(dir.at("OUT")), (std::vector<std::string>{".keep", "A.TXT", "B.DOC", "C.TXT"}));
  EXPECT_EQ(read_file(dir.at("OUT/C.TXT")), long_text());
  EXPECT_NE(run_program(UNZIP, {"-l", dir.at("UP/ONE.ZIP")}).out.find("B.DOC"), std::string::npos);
}

TEST(PkzipAdapter, ReportsNothingToPackCannotWriteAndBadParameters) {
  SKIP_UNLESS_INSTALLED(ZIP);
  TempDir dir;
  write_file(dir.at("WORK/A.TXT"), "a");
  write_file(dir.at("EMPTY/.keep"), "");
  write_file(dir.at("FILE"), "a plain file where a directory should be");
  struct Case {
    std::vector<std::string> args;
    int code;  // PKZIP: 12 no files found, 14 not enough disk space, 16 bad parameters
  } cases[] = {
      {{"-ex", dir.at("A.ZIP"), dir.at("EMPTY") + "/*.*"}, 12},
      {{"-ex", dir.at("A.ZIP"), dir.at("WORK/MISSING.TXT")}, 12},
      {{"-ex", dir.at("FILE/A.ZIP"), dir.at("WORK") + "/*.*"}, 14},
      {{"-a", dir.at("A.ZIP"), dir.at("WORK") + "/*.*"}, 16},
      {{"-ex", dir.at("A.ZIP")}, 16},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run_program(adapter("pkzip.exe"), c.args).code, c.code) << testing::PrintToString(c.args);
  }
  EXPECT_FALSE(host_exists(dir.at("A.ZIP")));
}

// A member 1,500 directories deep (a path longer than any the host opens in one go), and
// one just past the 64 parts a path may have: the archive fails before unzip runs, for a
// test and an unpacking, and nothing of it is left in the target; 64 parts still unpack.
TEST(PkunzipAdapter, AMemberNestedTooDeepFailsAndLeavesNothing) {
  SKIP_UNLESS_INSTALLED(UNZIP);
  auto nested = [](int directories) {
    std::string path;
    for (int i = 0; i < directories; ++i) path += "d/";
    return path + "DEEP.TXT";
  };
  struct Case {
    int directories;
    int code;
  } cases[] = {{1500, 3}, {64, 3}, {63, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.directories);
    TempDir dir;
    write_file(dir.at("DEEP.ZIP"), zip_bytes({{"GOOD.TXT", "good\r\n"}, {nested(c.directories), "deep\r\n"}}));
    std::filesystem::create_directories(dir.at("target"));
    EXPECT_EQ(run_program(adapter("pkunzip.exe"), {"-t", dir.at("DEEP.ZIP")}).code, c.code);
    EXPECT_EQ(run_program(adapter("pkunzip.exe"), {"-o", dir.at("DEEP.ZIP"), dir.at("target")}).code, c.code);
    EXPECT_EQ(tree_of(dir.at("target")),
              (c.code == 0 ? std::vector<std::string>{"DEEP.TXT", "GOOD.TXT"} : std::vector<std::string>{}));
  }
}
