// The adapters' one program acts as the adapter named by the file it is started as, then
// by its argv[0]; under a name no adapter has it holds the upload unchecked.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/check_status.hpp"
#include "platform/spawn.hpp"
#include "tests/support/adapters_support.hpp"
#include "tests/support/test_support.hpp"

namespace fs = std::filesystem;

namespace {

const char* const PROGRAM_FILE = "velmoro-adapters";

const char* const DOS_NAMES[] = {"7Z", "ARJ", "GIFTEST", "LHA",   "NAV",     "NETSCAN", "PAK",      "PKPAK",   "PKUNPAK", "PKUNZIP",
                                 "PKZIP", "RECOM", "SCAN", "SLMAIL", "SQZ", "TDCHECK", "VALIDATE", "ZOO"};

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
  return text;
}

// Runs program with argv[0] set apart from its path; standard error into run.err.
ProgramRun run_as(const std::string& program, const std::string& argv0, const std::vector<std::string>& args,
                  const std::string& dir) {
  TempDir capture;
  SpawnOptions options;
  options.program = program;
  options.argv = {argv0};
  options.argv.insert(options.argv.end(), args.begin(), args.end());
  options.dir = dir;
  options.stdin_null = true;
  options.out.file = capture.at("out");
  options.err.file = capture.at("err");
  SpawnResult result = spawn_and_wait(options);
  ProgramRun run;
  run.code = result.end == SpawnEnd::EXITED ? result.code : -1;
  run.out = read_file(capture.at("out"));
  run.err = read_file(capture.at("err"));
  return run;
}

}  // namespace

// Every DOS name of the build's tools directory is a link to the one program, answers as
// its own adapter, and no adapter is missing from the directory or left out of the program.
TEST(AdapterProgramName, EachDosNameInTheToolsDirectoryLeadsToItsOwnAdapter) {
  std::vector<std::string> expected, found;
  for (const char* name : DOS_NAMES) expected.push_back(lower(name) + ".exe");
  for (const auto& entry : fs::directory_iterator(ADAPTERS_DIR)) {
    if (entry.path().extension() == ".exe") found.push_back(entry.path().filename());
  }
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, expected);
  for (const char* name : DOS_NAMES) {
    SCOPED_TRACE(name);
    std::string link = adapter(lower(name) + ".exe");
    ASSERT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), PROGRAM_FILE);
    ProgramRun run = run_program(link, {"--help"});
    EXPECT_EQ(run.code, 0);
    EXPECT_NE(run.out.find(lower(name) + ".exe stands in for the DOS program " + name + " "), std::string::npos)
        << run.out;
  }
}

// The started file's name wins over argv[0] (a DOS caller's argv[0] is any spelling of the
// path); a file under another name takes argv[0], a DOS path or a host path alike.
TEST(AdapterProgramName, TheStartedFileDecidesThenArgvZero) {
  struct Case {
    const char* file;
    const char* argv0;
    const char* acts_as;
  };
  const Case cases[] = {
      {"PKUNZIP.EXE", "ARJ", "pkunzip.exe"},
      {"Zoo.Exe", "C:\\TOOLS\\ARJ.EXE", "zoo.exe"},
      {"nav", "scan", "nav.exe"},
      {"tool-copy", "C:\\TOOLS\\ARJ.EXE", "arj.exe"},
      {"tool-copy", "/srv/bbs/tools/lha.com", "lha.exe"},
      {"tool-copy", "c:/tools/Recom", "recom.exe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " started as " + c.argv0);
    TempDir dir;
    fs::create_symlink(fs::path(ADAPTERS_DIR) / PROGRAM_FILE, dir.at(c.file));
    ProgramRun run = run_as(dir.at(c.file), c.argv0, {"--version"}, dir.path());
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out.rfind(std::string(c.acts_as) + " (velmoro) ", 0), 0u) << run.out;
  }
}

// Under a name no adapter has, nothing is tested or unpacked: the call ends with the code
// of a check not made, says which names there are (the hostile name escaped), and the
// upload's directory is as it was.
TEST(AdapterProgramName, AnUnknownNameHoldsTheUploadUnchecked) {
  const std::string names[] = {"unzip.exe", "pkunzip.exe.bak", "evil\x1b[2J.exe"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    TempDir dir;
    write_file(dir.at("GAME.ZIP"), std::string("PK\x05\x06", 4) + std::string(18, '\0'));
    fs::create_symlink(fs::path(ADAPTERS_DIR) / PROGRAM_FILE, dir.at(name));
    std::vector<std::string> before = file_states(dir.path());
    ProgramRun run = run_as(dir.at(name), name, {"-o", "GAME.ZIP", "OUT"}, dir.path());
    EXPECT_EQ(run.code, CHECK_NOT_MADE);
    EXPECT_NE(run.err.find("pkunzip.exe"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << run.err;
    EXPECT_EQ(file_states(dir.path()), before);
    EXPECT_FALSE(host_exists(dir.at("OUT")));
  }
}
