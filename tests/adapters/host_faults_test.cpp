// The adapters under faults of their host: a current directory removed under them, a tool
// that hangs and leaves a process of its own behind, a packer that says it succeeded and
// wrote nothing. Each ends with the adapter's error code and a message saying what
// happened; nothing is written anywhere else (never below "/").
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "adapters/archive/archive_reading.hpp"
#include "adapters/common/dos_files.hpp"
#include "adapters/common/outcome.hpp"
#include "common/check_status.hpp"
#include "tests/support/adapters_archives.hpp"
#include "tests/support/adapters_support.hpp"
#include "tests/support/process_support.hpp"
#include "tests/support/test_support.hpp"

using namespace adapters;

namespace {

const std::string TRUE_PROGRAM = "/usr/bin/true";
// A member name nothing else uses, so that a file of it below "/" can only be ours.
const std::string STRAY_MEMBER = "H1STRAY.TXT";

// Runs the program (each argument one argv word) in a directory that is removed before
// it starts; standard error is caught.
ProgramRun run_in_removed_directory(const std::string& program, const std::vector<std::string>& args) {
  TempDir dir;
  write_file(dir.at("gone/.keep"), "");
  std::remove(dir.at("gone/.keep").c_str());
  std::string gone = dir.at("gone"), err = dir.at("err");
  std::vector<std::string> words = {program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv = argv_of(words);
  ProgramRun run;
  pid_t pid = fork();
  if (pid == 0) {
    int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int null_fd = open("/dev/null", O_RDWR);
    if (err_fd < 0 || null_fd < 0 || chdir(gone.c_str()) != 0 || rmdir(gone.c_str()) != 0) _exit(120);
    dup2(null_fd, 0);
    dup2(null_fd, 1);
    dup2(err_fd, 2);
    execv(program.c_str(), argv.data());
    _exit(121);
  }
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.code = WEXITSTATUS(status);
  run.err = read_file(err);
  return run;
}

// Stands in a removed directory for the test's span, and goes back afterwards.
class InRemovedDirectory {
 public:
  InRemovedDirectory() : saved_(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    write_file(dir_.at("gone/.keep"), "");
    std::remove(dir_.at("gone/.keep").c_str());
    entered_ = chdir(dir_.at("gone").c_str()) == 0 && rmdir(dir_.at("gone").c_str()) == 0;
  }
  ~InRemovedDirectory() {
    if (fchdir(saved_) != 0) std::abort();
    close(saved_);
  }
  bool entered() const { return entered_; }

 private:
  TempDir dir_;
  int saved_;
  bool entered_ = false;
};

}  // namespace

TEST(AdapterFaults, ARemovedCurrentDirectoryNamesNothingNotTheRoot) {
  TempDir dir;
  write_file(dir.at("GAME.ZOO"), zoo_bytes({{STRAY_MEMBER, "a"}}));
  InRemovedDirectory here;
  ASSERT_TRUE(here.entered());
  for (const char* relative : {".", "", "GAME.ZIP", "WORK\\A.TXT", "WORK/"}) {
    EXPECT_EQ(absolute_host_path(relative), "") << relative;
  }
  EXPECT_EQ(absolute_host_path(dir.at("GAME.ZOO")), dir.at("GAME.ZOO")) << "an absolute path needs no current directory";
  // ZOO unpacks into the current directory.
  EXPECT_EQ(extract_members_safely(ZOO_FORMAT, dir.at("GAME.ZOO"), "."), Outcome::NOT_CHECKED);
  EXPECT_FALSE(host_exists("/" + STRAY_MEMBER));
}

TEST(AdapterFaults, AdaptersInARemovedDirectoryFailWithTheirOwnCodes) {
  TempDir dir;
  write_file(dir.at("GAME.ZIP"), zip_bytes({{STRAY_MEMBER, "a"}}));
  write_file(dir.at("GAME.ZOO"), zoo_bytes({{STRAY_MEMBER, "a"}}));
  write_file(dir.at("GAME.ARJ"), arj_bytes({{STRAY_MEMBER, "a"}}));
  write_file(dir.at("WORK/.keep"), "");
  struct Case {
    const char* program;
    std::vector<std::string> args;
    int code;
  } cases[] = {
      // An unpacking whose target cannot be named was not made; a relative archive names nothing.
      {"zoo.exe", {"-extract", dir.at("GAME.ZOO")}, CHECK_NOT_MADE},  // the current directory is the target
      {"pkunzip.exe", {"-o", dir.at("GAME.ZIP"), "WORK"}, CHECK_NOT_MADE},  // a relative target
      {"pkunzip.exe", {"-o", "GAME.ZIP", dir.at("WORK")}, 9},               // a relative archive
      {"arj.exe", {"e", "-y", dir.at("GAME.ARJ"), "WORK\\"}, CHECK_NOT_MADE},
      {"pkzip.exe", {"-ex", "NEW.ZIP", dir.path() + "\\*.*"}, 14},  // nowhere to pack into
  };
  for (const Case& c : cases) {
    ProgramRun run = run_in_removed_directory(adapter(c.program), c.args);
    EXPECT_EQ(run.code, c.code) << c.program << " " << c.args[1] << ": " << run.err;
    EXPECT_NE(run.err.find("current directory cannot be named"), std::string::npos) << run.err;
  }
  EXPECT_FALSE(host_exists("/" + STRAY_MEMBER));
  EXPECT_EQ(tree_of(dir.at("WORK")), std::vector<std::string>{".keep"});
}

TEST(AdapterFaults, AHungToolIsStoppedWithEverythingItStarted) {
  TempDir dir;
  AdapterCopy tools("time_limit = 1\nunzip = " + std::string(HANG_TOOL_PATH) + "\n");
  write_file(dir.at("GAME.ZIP"), zip_bytes_for_unzip({{"A.TXT", "a"}}));
  write_file(dir.at("WORK/.keep"), "");
  setenv("HANG_TOOL_GRANDCHILD", dir.at("grandchild").c_str(), 1);
  ProgramRun run = run_program(tools.path("pkunzip.exe"), {"-o", dir.at("GAME.ZIP"), dir.at("WORK")});
  unsetenv("HANG_TOOL_GRANDCHILD");
  EXPECT_EQ(run.code, CHECK_NOT_MADE);
  EXPECT_NE(run.err.find("ran longer than the time limit"), std::string::npos) << run.err;
  pid_t grandchild = std::atoi(read_file(dir.at("grandchild.pid")).c_str());
  ASSERT_GT(grandchild, 0);
  EXPECT_TRUE(wait_until_gone(grandchild)) << "a process the tool started survived it";
  EXPECT_FALSE(host_exists(dir.at("grandchild.marker")));
  EXPECT_EQ(tree_of(dir.at("WORK")), std::vector<std::string>{".keep"});
}

TEST(AdapterFaults, APackerThatSucceedsWithoutAnArchiveIsReportedAsSuch) {
  if (!have_program(TRUE_PROGRAM)) GTEST_SKIP() << TRUE_PROGRAM << " is not installed";
  TempDir dir;
  AdapterCopy tools("zip = " + TRUE_PROGRAM + "\narj = " + TRUE_PROGRAM + "\narc = " + TRUE_PROGRAM + "\n");
  write_file(dir.at("IN/A.TXT"), "a");
  std::string files = dir.at("IN") + "\\*.*";
  struct Case {
    const char* program;
    std::vector<std::string> args;
    int code;  // the adapter's code for an archive it cannot create
  } cases[] = {
      {"pkzip.exe", {"-ex", dir.at("NEW.ZIP"), files}, 14},
      {"arj.exe", {"a", "-y", "-e", dir.at("NEW.ARJ"), files}, 5},
      {"pak.exe", {"A", dir.at("NEW.PAK"), files}, 7},
      {"pkpak.exe", {dir.at("NEW.ARC"), files}, 1},
  };
  for (const Case& c : cases) {
    ProgramRun run = run_program(tools.path(c.program), c.args);
    EXPECT_EQ(run.code, c.code) << c.program << ": " << run.err;
    EXPECT_NE(run.err.find("tool reported success but wrote no archive"), std::string::npos) << run.err;
  }
  EXPECT_EQ(tree_of(dir.path()), (std::vector<std::string>{"IN/", "IN/A.TXT"}));
}
