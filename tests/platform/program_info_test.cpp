// --help and --version of every program and adapter, and velmoro's usage on standard
// error when it has no terminal.
#include <gtest/gtest.h>

#include <filesystem>

#include "adapters/common/adapter_info.hpp"
#include "platform/program_info.hpp"
#include "tests/support/adapters_support.hpp"
#include "tests/support/test_support.hpp"
#include "velmoro_version.hpp"

namespace fs = std::filesystem;

namespace {

struct Program {
  std::string path;
  std::string version_line;  // the first line --version prints, without the version
  std::string screen_line;   // its second line: the version the screens show; "" none
  std::string file;          // the name the usage lines begin with
};

std::vector<Program> all_programs() {
  const std::string screens = "Screens and reports show: ";
  std::vector<Program> programs = {
      {VELMORO_PATH, "velmoro", screens + "Velmoro 1.5d\n", "velmoro"},
      {VELSETUP_PATH, "velsetup", screens + "Velmoro 1.5\n", "velsetup"},
      {VELSWAP_PATH, "velswap", "", "velswap"},
      {VELCHECK_PATH, "velcheck", "", "velcheck"}};
  for (const auto& entry : fs::directory_iterator(ADAPTERS_DIR)) {
    if (entry.path().extension() != ".exe") continue;
    std::string file = entry.path().filename().string();
    programs.push_back({entry.path().string(), file + " (velmoro)", "", file});
  }
  return programs;
}

size_t count_of(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

}  // namespace

TEST(ProgramInfo, EveryProgramAnswersHelpAndVersionOnStandardOutput) {
  std::vector<Program> programs = all_programs();
  ASSERT_EQ(programs.size(), 4u + 18u);
  TempDir dir;  // nothing to find here: the answer must not depend on the board
  for (const Program& program : programs) {
    ProgramRun version = run_program(program.path, {"--version"}, dir.path());
    EXPECT_EQ(version.code, 0) << program.path;
    EXPECT_EQ(version.out, program.version_line + " " + VELMORO_VERSION + "\n" + program.screen_line)
        << program.path;
    EXPECT_EQ(version.err, "") << program.path;
    ProgramRun help = run_program(program.path, {"--help"}, dir.path());
    EXPECT_EQ(help.code, 0) << program.path;
    // The GNU form: the first usage line, one "or:" line for each other form, both
    // options, an example on the board's Linux paths, the bug address once at the end.
    std::string first = "Usage: " + program.file;
    ASSERT_EQ(help.out.rfind(first, 0), 0u) << help.out;
    EXPECT_NE(std::string(" \n").find(help.out.at(first.size())), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("\n  or:  " + program.file + " --help\n  or:  " + program.file + " --version\n"),
              std::string::npos) << help.out;
    EXPECT_NE(help.out.find("\nExample"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find(" /srv/bbs"), std::string::npos) << help.out;
    EXPECT_EQ(count_of(help.out, "Report bugs to: "), 1u) << help.out;
    EXPECT_EQ(help.out.substr(help.out.rfind("\n", help.out.size() - 2) + 1),
              std::string("Report bugs to: ") + VELMORO_BUG_REPORTS + "\n");
    EXPECT_EQ(help.err, "") << program.path;
    EXPECT_TRUE(list_dir(dir.path()).empty()) << program.path << " left files behind";
  }
}

TEST(ProgramInfo, TheOptionsCountOnlyAsTheSoleArgument) {
  TempDir dir;
  struct Case {
    std::string program;
    std::vector<std::string> args;
    int code;  // what the command line gives without the options' meaning
  };
  const Case cases[] = {
      {VELMORO_PATH, {"--help", "x"}, 1},           // a bad command line
      {VELMORO_PATH, {"--HELP"}, 1},                 // options are exact
      {adapter("pkunzip.exe"), {"--version", "x"}, 10},  // PKUNZIP's bad parameters
      {adapter("arj.exe"), {"-help"}, 7},
      {adapter("scan.exe"), {"--help", "DIR\\*.*"}, 2},
      {adapter("giftest.exe"), {"--version", "A.GIF"}, 5},
      {VELSWAP_PATH, {"--help", "x"}, 0},
  };
  for (const Case& c : cases) {
    ProgramRun run = run_program(c.program, c.args, dir.path());
    EXPECT_EQ(run.code, c.code) << c.program << " " << c.args[0];
    EXPECT_EQ(run.out, "") << c.program << " " << c.args[0];
  }
}

TEST(ProgramInfo, ABadVelmoroCommandLineWithoutATerminalShowsTheUsageOnStandardError) {
  TempDir dir;
  ProgramRun run = run_program(VELMORO_PATH, {"Q", "UPLOADS"}, dir.path());
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("VELMORO <N,M,C> <temp ul dir> <user name>"), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
}

// The modes as the code runs them: C and M both draw the status screen, N alone prints
// plain lines; the screen's own usage text with its older wording stays off --help.
TEST(ProgramInfo, VelmorosHelpSaysWhatEachModeDoes) {
  TempDir dir;
  ProgramRun help = run_program(VELMORO_PATH, {"--help"}, dir.path());
  EXPECT_NE(help.out.find("  C, M  "), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("  N  "), std::string::npos) << help.out;
  size_t c_m = help.out.find("  C, M  ");
  EXPECT_NE(help.out.find("status screen", c_m), std::string::npos);
  EXPECT_EQ(help.out.find("NO ANSI"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("velcheck(1)"), std::string::npos);
}

// Every adapter's example is its first form with board paths in place of the
// placeholders a reader would have to guess at.
TEST(ProgramInfo, AnAdaptersUsageIsInTheGnuFormAndItsExampleHasBoardPaths) {
  struct Case {
    std::string usage;
    std::string gnu;
    std::string example;
  };
  const Case cases[] = {
      {"pkunzip.exe -t <archive>\npkunzip.exe -o <archive> <target>\n",
       "Usage: pkunzip.exe -t <archive>\n  or:  pkunzip.exe -o <archive> <target>\n"
       "  or:  pkunzip.exe --help\n  or:  pkunzip.exe --version\n",
       "pkunzip.exe -t UPLOADS/GAME.ZIP"},
      {"scan.exe [/SUB] DIR\\*.*\n",
       "Usage: scan.exe [/SUB] DIR\\*.*\n  or:  scan.exe --help\n  or:  scan.exe --version\n",
       "scan.exe [/SUB] WORK\\*.*"},
      // A usage with indented continuation forms, as VALIDATE's.
      {"validate.exe USER NAME [/Alevel]\n       validate.exe /UUSER_NAME\n",
       "Usage: validate.exe USER NAME [/Alevel]\n  or:  validate.exe /UUSER_NAME\n"
       "  or:  validate.exe --help\n  or:  validate.exe --version\n",
       "validate.exe JOHN DOE [/Alevel]"},
      {"arj.exe a -y -e <archive> <files>\n", "", "arj.exe a -y -e UPLOADS/GAME.ZIP WORK/*.*"},
  };
  for (const Case& c : cases) {
    std::string file = c.usage.substr(0, c.usage.find(' '));
    if (!c.gnu.empty()) {
      EXPECT_EQ(adapters::gnu_usage(file, c.usage), c.gnu);
    }
    EXPECT_EQ(adapters::example_line(c.usage), c.example);
  }
}

TEST(ProgramInfo, TheVersionTextNamesThePackageAndTheScreens) {
  EXPECT_EQ(version_text({"velmoro", "Velmoro 1.5d", ""}),
            std::string("velmoro ") + VELMORO_VERSION + "\nScreens and reports show: Velmoro 1.5d\n");
  EXPECT_EQ(version_text({"velswap", "", ""}), std::string("velswap ") + VELMORO_VERSION + "\n");
  EXPECT_EQ(help_text({"x", "", "Usage: x\n"}),
            std::string("Usage: x\n\nReport bugs to: ") + VELMORO_BUG_REPORTS + "\n");
}
