// --help and --version of every program and adapter, and velmoro's usage on standard
// error when it has no terminal.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/adapters_support.hpp"
#include "tests/test_support.hpp"
#include "velmoro_version.hpp"

namespace fs = std::filesystem;

namespace {

struct Program {
  std::string path;
  std::string version_line;  // what --version prints
};

std::vector<Program> all_programs() {
  std::vector<Program> programs = {
      {VELMORO_PATH, "velmoro"}, {VELSETUP_PATH, "velsetup"}, {VELSWAP_PATH, "velswap"},
      {VELCHECK_PATH, "velcheck"}};
  for (const auto& entry : fs::directory_iterator(ADAPTERS_DIR)) {
    if (entry.path().extension() != ".exe") continue;
    programs.push_back({entry.path().string(), entry.path().filename().string() + " (velmoro)"});
  }
  return programs;
}

}  // namespace

TEST(ProgramInfo, EveryProgramAnswersHelpAndVersionOnStandardOutput) {
  std::vector<Program> programs = all_programs();
  ASSERT_EQ(programs.size(), 4u + 17u);
  TempDir dir;  // nothing to find here: the answer must not depend on the board
  for (const Program& program : programs) {
    ProgramRun version = run_program(program.path, {"--version"}, dir.path());
    EXPECT_EQ(version.code, 0) << program.path;
    EXPECT_EQ(version.out, program.version_line + " " + VELMORO_VERSION + "\n") << program.path;
    EXPECT_EQ(version.err, "") << program.path;
    ProgramRun help = run_program(program.path, {"--help"}, dir.path());
    EXPECT_EQ(help.code, 0) << program.path;
    EXPECT_NE(help.out.find("sage"), std::string::npos) << program.path << ": " << help.out;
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
