#include "platform/programs.hpp"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <iterator>

#include "tests/support/test_support.hpp"

namespace {

using Calls = std::vector<std::string>;

std::string dos_form(const std::string& host) {
  std::string dos = "C:";
  for (char ch : host) dos += ch == '/' ? '\\' : ch;
  return dos;
}

std::string base_name(const std::string& host) { return host.substr(host.find_last_of('/') + 1); }

// The device and inode behind a descriptor, to tell where it points.
std::pair<dev_t, ino_t> identity(int fd) {
  struct stat info = {};
  fstat(fd, &info);
  return {info.st_dev, info.st_ino};
}

class ProgramsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    install_fake_tool(dir.at("tools"), "tool");
    use_fake_tool_record(dir.path());
  }
  std::string tool(const std::string& name) { return dos_form(dir.path()) + "\\TOOLS\\" + name; }
  // The exit status of a fake tool whose script gives it code (one tool per code).
  int status_for(const std::string& code) {
    std::string name = "code" + code;
    install_fake_tool(dir.at("tools"), name);
    script_fake_tool(dir.path(), name, {code});
    return program_run(tool(name), {});
  }
  // The argv the fake tool received for a run with args, after argv[0].
  std::string child_args(const std::vector<std::string>& args) {
    EXPECT_EQ(program_run(tool("tool"), args), 0);
    Calls calls = fake_tool_calls(dir.path());
    std::string call = calls.empty() ? "" : calls.back();
    return call.substr(std::min(call.size(), call.find('|')));
  }
  // The file program_run starts for a name when the tools directory holds installed.
  std::string resolved(const std::vector<std::string>& installed, const std::string& name) {
    for (const auto& each : installed) install_fake_tool(dir.at("probe"), each);
    std::string host = program_resolve(dos_form(dir.path()) + "\\PROBE\\" + name);
    return host.empty() ? "" : base_name(host);
  }
  TempDir dir;
};

TEST_F(ProgramsTest, ExitStatusTellsHowTheChildEnded) {
  EXPECT_EQ(status_for("0"), 0);
  EXPECT_EQ(status_for("3"), 3);
  EXPECT_EQ(status_for("255"), 255);
  EXPECT_EQ(status_for("INT"), RUN_ENDED_BY_CTRL_C);
  EXPECT_EQ(status_for("TERM"), RUN_ENDED_BY_CRITICAL);
}

TEST_F(ProgramsTest, ArgumentsReachTheChildAsTheTailsWords) {
  EXPECT_EQ(child_args({"-s comment.dat", "FILE.ZIP"}), "|-s|comment.dat|FILE.ZIP");
  EXPECT_EQ(child_args({"a  b", "", "c "}), "|a|b|c");
  EXPECT_EQ(child_args({}), "");
  EXPECT_EQ(fake_tool_calls(dir.path()).front(), tool("tool") + "|-s|comment.dat|FILE.ZIP");
}

TEST_F(ProgramsTest, TailOver125CharactersIsRefusedWithoutStarting) {
  EXPECT_EQ(program_run(tool("tool"), {std::string(60, 'a'), std::string(64, 'b')}), 0);
  EXPECT_EQ(fake_tool_calls(dir.path()).size(), 1u);
  EXPECT_EQ(program_run(tool("tool"), {std::string(60, 'a'), std::string(65, 'b')}), RUN_NOT_STARTED);
  EXPECT_EQ(program_run(tool("tool"), {std::string(126, 'a')}), RUN_NOT_STARTED);
  EXPECT_EQ(fake_tool_calls(dir.path()).size(), 1u);
}

TEST_F(ProgramsTest, ExtensionsAreProbedBothWays) {
  EXPECT_EQ(resolved({"tool"}, "TOOL.EXE"), "tool");
  EXPECT_EQ(resolved({"tool"}, "tool.com"), "tool");
  EXPECT_EQ(resolved({"t.exe"}, "t"), "t.exe");
  EXPECT_EQ(resolved({"t.exe", "T.COM"}, "T"), "T.COM");
  EXPECT_EQ(resolved({"X.EXE", "x"}, "x.exe"), "X.EXE");
  EXPECT_EQ(resolved({"bare"}, "BARE"), "bare");
  EXPECT_EQ(resolved({"run.bat"}, "run"), "");
  EXPECT_EQ(resolved({}, "none.exe"), "");
}

TEST_F(ProgramsTest, ProgramsThatCannotStartGiveMinusOne) {
  write_file(dir.at("tools/plain.exe"), "not a program");
  chmod(dir.at("tools/plain.exe").c_str(), 0644);
  EXPECT_EQ(program_run(tool("PLAIN.EXE"), {}), RUN_NOT_STARTED);
  EXPECT_EQ(program_run(tool("MISSING.EXE"), {}), RUN_NOT_STARTED);
  EXPECT_EQ(program_run(dos_form(dir.path()) + "\\TOOLS", {}), RUN_NOT_STARTED);
  EXPECT_EQ(program_run(tool("tool.exe"), {"x"}), 0);
  EXPECT_EQ(fake_tool_calls(dir.path()), (Calls{tool("tool.exe") + "|x"}));
}

TEST_F(ProgramsTest, ChildStartsWithDefaultSignalsAndTheParentsAreKept) {
  struct sigaction ignore = {}, before_int, after_int, old_term;
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGTERM, &ignore, &old_term);
  sigset_t term, old_mask;
  sigemptyset(&term);
  sigaddset(&term, SIGTERM);
  sigprocmask(SIG_BLOCK, &term, &old_mask);
  sigaction(SIGINT, nullptr, &before_int);

  EXPECT_EQ(status_for("TERM"), RUN_ENDED_BY_CRITICAL);
  sigaction(SIGINT, nullptr, &after_int);
  EXPECT_EQ(after_int.sa_handler, before_int.sa_handler);

  sigprocmask(SIG_SETMASK, &old_mask, nullptr);
  sigaction(SIGTERM, &old_term, nullptr);
}

TEST_F(ProgramsTest, RedirectionSendsBothStreamsToTheJunkFilesUntilRestored) {
  auto original = identity(STDOUT_FILENO);
  ASSERT_TRUE(stdout_reopen(dos_form(dir.path()) + "\\JUNKOUT.TXT", "wt"));
  ASSERT_TRUE(stderr_reopen(dos_form(dir.path()) + "\\JUNKOUT1.TXT", "wt"));
  int status = program_run(tool("tool"), {});
  console_write("parent line\n");
  bool restored = stdout_restore() && stderr_restore();
  console_write("");

  EXPECT_EQ(status, 0);
  EXPECT_TRUE(restored);
  EXPECT_EQ(identity(STDOUT_FILENO), original);
  EXPECT_EQ(read_file(dir.at("JUNKOUT.TXT")), "tool wrote to standard output\nparent line\n");
  EXPECT_EQ(read_file(dir.at("JUNKOUT1.TXT")), "tool wrote to standard error\n");
}

TEST_F(ProgramsTest, ReopeningEmptiesTheJunkFileAndConMeansTheConsole) {
  std::string junk = dos_form(dir.path()) + "\\JUNKOUT.TXT";
  auto original = identity(STDOUT_FILENO);
  ASSERT_TRUE(stdout_reopen(junk, "wt"));
  console_write("first\n");
  ASSERT_TRUE(stdout_reopen(junk, "wt"));
  console_write("second\n");
  bool restored = stdout_reopen("CON", "w");
  console_write("");

  EXPECT_TRUE(restored);
  EXPECT_EQ(identity(STDOUT_FILENO), original);
  EXPECT_EQ(read_file(dir.at("JUNKOUT.TXT")), "second\n");
}

// "w" leaves the junk file holding only what is written after it, whatever it held
// before (a read-only one too, where we may write it); "a" keeps what it held.
TEST_F(ProgramsTest, ReopeningForWritingStartsEmptyAndForAppendingKeepsTheContents) {
  struct Case {
    const char* name;
    bool exists;
    const char* before;
    mode_t mode;
    const char* open_mode;
    const char* after;
  } cases[] = {
      {"absent", false, "", 0644, "wt", "new\n"},
      {"empty", true, "", 0644, "wt", "new\n"},
      {"written", true, "old text\n", 0644, "wt", "new\n"},
      {"read-only", true, "old text\n", 0444, "wt", "new\n"},
      {"empty, appended", true, "", 0644, "at", "new\n"},
      {"written, appended", true, "old text\n", 0644, "at", "old text\nnew\n"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    if (c.mode == 0444 && geteuid() != 0) continue;  // only root may write a read-only file
    std::string host = dir.at("JUNK" + std::to_string(i) + ".TXT");
    if (c.exists) {
      write_file(host, c.before);
      chmod(host.c_str(), c.mode);
    }
    ASSERT_TRUE(stdout_reopen(dos_form(host), c.open_mode)) << c.name;
    console_write("new\n");
    EXPECT_TRUE(stdout_restore()) << c.name;
    EXPECT_EQ(read_file(host), c.after) << c.name;
  }
}

TEST_F(ProgramsTest, FailedReopenLeavesStandardOutputWhereItWas) {
  auto original = identity(STDOUT_FILENO);
  EXPECT_FALSE(stdout_reopen(dos_form(dir.path()) + "\\NODIR\\JUNKOUT.TXT", "wt"));
  EXPECT_EQ(identity(STDOUT_FILENO), original);
  EXPECT_TRUE(stdout_restore());
}

}  // namespace

// A program velmoro starts inherits standard input, output and error only: a descriptor the
// board's script left open (7 here, without close-on-exec) is closed in it, and so is one
// of ours opened close-on-exec or not.
TEST_F(ProgramsTest, OnlyTheStandardStreamsReachTheChild) {
  std::string tools = dir.at("tools");
  std::filesystem::copy_file(HOSTILE_TOOL_PATH, tools + "/hostile");
  chmod((tools + "/hostile").c_str(), 0755);
  int bait = open(dir.at("fd7.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  int saved = fcntl(7, F_DUPFD_CLOEXEC, 10);
  ASSERT_EQ(dup2(bait, 7), 7);
  close(bait);
  ASSERT_TRUE(stderr_reopen(dos_form(dir.path()) + "\\REPORT.TXT", "wt"));
  int status = program_run(tool("hostile"), {});
  bool restored = stderr_restore();
  close(7);
  if (saved >= 0) {
    dup2(saved, 7);
    close(saved);
  }
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(restored);
  std::string report = read_file(dir.at("REPORT.TXT"));
  EXPECT_NE(report.find("reach fd7 refused"), std::string::npos) << report;
  EXPECT_EQ(read_file(dir.at("fd7.txt")), "");
}
