// velcheck killed at any moment of a check by a tool that hangs: the caller's file is where
// it was every time, the tool does not outlive velcheck, and the next call cleans up.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/support/adapters_support.hpp"
#include "tests/support/clamav_support.hpp"
#include "tests/support/test_support.hpp"
#include "tests/support/velcheck_board.hpp"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Replaces line 4 of velmoro.cfg, the directory of PKZIP and PKUNZIP.
void set_zip_tool_dir(const std::string& cfg_path, const std::string& dir) {
  std::string cfg = read_file(cfg_path);
  size_t line4 = 0;
  for (int line = 0; line < 3; ++line) line4 = cfg.find("\r\n", line4) + 2;
  cfg.replace(line4, cfg.find("\r\n", line4) - line4, dir);
  write_file(cfg_path, cfg);
}

pid_t start_velcheck(const std::string& board, const std::string& upload) {
  std::vector<char*> argv = {const_cast<char*>(VELCHECK_PATH), const_cast<char*>(upload.c_str()), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, board.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  posix_spawn(&pid, VELCHECK_PATH, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

bool process_gone(int pid) {
  for (int step = 0; step < 500; ++step) {
    if (kill(pid, 0) != 0 || read_file("/proc/" + std::to_string(pid) + "/stat").find(") Z") != std::string::npos) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

}  // namespace

TEST(VelcheckKill, AKilledCheckLeavesTheCallersFileWhereItWasAndTheNextCallCleansUp) {
  for (const char* tool : {"/usr/bin/zip", "/usr/bin/unzip", CLAMSCAN_PATH}) SKIP_UNLESS_INSTALLED(tool);
  TempDir dir, hanging;
  std::unique_ptr<AdapterCopy> tools = set_up_velcheck_board(dir, "A");
  fs::copy_file(HANG_TOOL_PATH, hanging.at("pkunzip.exe"));
  set_zip_tool_dir(dir.at("board/velmoro.cfg"), hanging.path() + "/");
  std::string good = velcheck_sound_zip();
  write_file(dir.at("UP/my upload.zip"), good);
  const std::string pid_file = dir.at("hang.pid");
  setenv("HANG_TOOL_PID_FILE", pid_file.c_str(), 1);

  struct Moment {
    int signal_number;
    int after_ms;  // after the start; -1: once the tool runs
  } moments[] = {{SIGKILL, 0}, {SIGKILL, 15}, {SIGKILL, 40}, {SIGKILL, -1},
                 {SIGTERM, 0}, {SIGTERM, 15}, {SIGTERM, 40}, {SIGTERM, -1}, {SIGINT, -1}, {SIGHUP, -1}};
  for (const Moment& moment : moments) {
    SCOPED_TRACE(std::to_string(moment.signal_number) + " after " + std::to_string(moment.after_ms));
    fs::remove(pid_file);
    pid_t pid = start_velcheck(dir.at("board"), dir.at("UP/my upload.zip"));
    ASSERT_GT(pid, 0);
    if (moment.after_ms >= 0) std::this_thread::sleep_for(std::chrono::milliseconds(moment.after_ms));
    for (int step = 0; moment.after_ms < 0 && step < 1000 && read_file(pid_file).empty(); ++step) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, moment.signal_number);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    if (WIFEXITED(status)) {
      EXPECT_EQ(WEXITSTATUS(status), 2);
    }
    EXPECT_EQ(read_file(dir.at("UP/my upload.zip")), good);
    EXPECT_EQ(list_dir(dir.at("UP")), std::vector<std::string>{"my upload.zip"});
    int tool_pid = std::atoi(read_file(pid_file).c_str());
    if (tool_pid > 0) {
      EXPECT_TRUE(process_gone(tool_pid)) << "the tool outlived velcheck";
      kill(tool_pid, SIGKILL);
    }
  }
  unsetenv("HANG_TOOL_PID_FILE");

  set_zip_tool_dir(dir.at("board/velmoro.cfg"), tools->path(""));
  ProgramRun run = run_program(VELCHECK_PATH, {dir.at("UP/my upload.zip")}, dir.at("board"));
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out, dir.at("UP/my upload.zip") + "\n");
  EXPECT_NE(run.err.find("velcheck: recovered what a stopped check left in " + dir.at("board/.velcheck-")),
            std::string::npos)
      << run.err;
  for (const std::string& name : list_dir(dir.at("board"))) EXPECT_NE(name.rfind(".velcheck-", 0), 0u) << name;
  EXPECT_EQ(read_file(dir.at("UP/my upload.zip")), good);
}
