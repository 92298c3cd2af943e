// Finding and stopping the processes an earlier run left: by the mark they inherited,
// whatever process group or session they moved to.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/tool_marking.hpp"
#include "tests/support/test_support.hpp"

extern char** environ;

namespace {

// Starts a shell line with extra environment entries; its pid, or -1.
pid_t start_shell(const std::string& line, const std::vector<std::string>& extra) {
  std::vector<std::string> words = {"/bin/sh", "-c", line};
  std::vector<char*> argv = argv_of(words);
  std::vector<std::string> entries = extra;
  for (char** e = environ; *e; ++e) entries.push_back(*e);
  std::vector<char*> envp = argv_of(entries);
  pid_t pid = -1;
  if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  return pid;
}

bool alive(pid_t pid) { return kill(pid, 0) == 0; }

// Waits up to two seconds for the shell to have written its grandchild's pid.
pid_t read_pid(const std::string& path) {
  for (int i = 0; i < 200; ++i) {
    std::string text = read_file(path);
    if (!text.empty() && text.back() == '\n') return static_cast<pid_t>(std::stol(text));
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return -1;
}

}  // namespace

TEST(ToolMarking, OnlyProcessesWithThisMarkAreStoppedWhereverTheyMoved) {
  TempDir dir;
  std::string mark = dir.at("WORK");
  std::string entry = std::string(TOOL_MARK_NAME) + "=" + mark;
  // A marked tool whose child left for a session (and so a process group) of its own.
  std::string escaped = dir.at("escaped.pid");
  pid_t tool = start_shell("setsid sh -c 'echo $$ > " + escaped + "; exec sleep 30' & exec sleep 30",
                           {entry});
  pid_t other_board = start_shell("exec sleep 30", {entry + "2"});
  pid_t unmarked = start_shell("exec sleep 30", {});
  ASSERT_GT(tool, 0);
  pid_t grandchild = read_pid(escaped);
  ASSERT_GT(grandchild, 0);

  EXPECT_EQ(stop_marked_tools(mark, TOOL_STOP_WAIT_MS), 2);
  int status = 0;
  EXPECT_EQ(waitpid(tool, &status, 0), tool);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  // The grandchild is reaped by whoever adopted it; it is gone or a zombie at most.
  std::string state = read_file("/proc/" + std::to_string(grandchild) + "/stat");
  EXPECT_TRUE(state.empty() || state.find(") Z ") != std::string::npos) << state;
  EXPECT_TRUE(alive(other_board)) << "another work directory's tool";
  EXPECT_TRUE(alive(unmarked));
  EXPECT_EQ(stop_marked_tools(mark, TOOL_STOP_WAIT_MS), 0) << "nothing left to stop";

  for (pid_t pid : {other_board, unmarked}) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
}

TEST(ToolMarking, TheMarkingRunItselfAndItsChildrenLaterAreKeptApart) {
  TempDir dir;
  std::string mark = dir.at("WORK");
  // This process carries the mark from now on only for the processes it starts.
  mark_started_tools(mark);
  EXPECT_EQ(stop_marked_tools(mark, TOOL_STOP_WAIT_MS), 0) << "never the caller itself";
  pid_t child = start_shell("exec sleep 30", {});
  ASSERT_GT(child, 0);
  EXPECT_EQ(stop_marked_tools(mark, TOOL_STOP_WAIT_MS), 1) << "a child started after marking";
  int status = 0;
  waitpid(child, &status, 0);
  unsetenv(TOOL_MARK_NAME);
}
