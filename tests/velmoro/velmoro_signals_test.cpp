// The board's signals while velmoro's test tool runs, sent as a terminal or a hangup sends
// them, to the process group velmoro runs in: Ctrl-C and Ctrl-\ pass the run by, the tool
// never sees them and the upload is tested as without them; a hangup or SIGTERM ends the
// run without a verdict, and neither the tool nor what it started outlives velmoro, not
// even a velmoro killed outright.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "common/config.hpp"
#include "tests/support/adapters_archives.hpp"
#include "tests/support/process_support.hpp"
#include "tests/support/test_support.hpp"
#include "tests/support/board_setup.hpp"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// UPLIST.BBS with one record.
std::string upload_list(const std::string& name) {
  std::string bytes(3 + 176, '\0');
  bytes[0] = 1;
  bytes.replace(3, name.size(), name);
  return bytes;
}

// A board whose ZIP uploads are only tested, by the archiver in tools_dir, and whose failed
// uploads are deleted: a test taken for failed shows as a lost upload.
void make_board(const TempDir& dir, const std::string& tools_dir, const std::string& upload) {
  Config c = tested_only_settings(dir.path());
  point_archivers_at(c, tools_dir);
  c.failed_action = "A";
  write_board_settings(dir.path(), c);
  write_file(dir.at("uplist.bbs"), upload_list("GAME.ZIP"));
  write_file(dir.at("UPLOADS/GAME.ZIP"), upload);
}

// Starts velmoro on the board in a process group of its own, as a node's shell would, its
// output discarded; the group's id is velmoro's pid, or -1.
pid_t start_velmoro(const TempDir& dir) {
  std::vector<std::string> words = {VELMORO_PATH, "N", "UPLOADS", "JOHN_DOE"};
  std::vector<char*> argv = argv_of(words);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd : {0, 1, 2}) posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_RDWR, 0);
  posix_spawn_file_actions_addchdir_np(&actions, dir.path().c_str());
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attr, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, VELMORO_PATH, &actions, &attr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  return pid;
}

// Waits up to about ten seconds until the condition holds.
template <typename Condition>
bool comes_true(Condition condition) {
  for (int i = 0; i < 1000 && !condition(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return condition();
}

int wait_status(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

std::string name_of(int sig) { return sigabbrev_np(sig); }

}  // namespace

// The stand-in archiver takes a second over its test. Under DOS rules it would end by the
// terminal's Ctrl-C, and its test count as failed; here it never sees the signal.
TEST(VelmoroSignals, CtrlCAndCtrlBackslashAtTheBoardPassATestBy) {
  for (int sig : {SIGINT, SIGQUIT}) {
    SCOPED_TRACE(name_of(sig));
    TempDir dir;
    make_board(dir, dir.path() + "/tools/", "data");
    install_fake_tool(dir.at("tools"), "pkunzip.exe");
    use_fake_tool_record(dir.path());
    script_fake_tool_sleep(dir.path(), "pkunzip.exe", 1000);
    pid_t pid = start_velmoro(dir);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(comes_true([&] { return host_exists(dir.at("calls")); })) << "the test never started";
    kill(-pid, sig);
    int status = wait_status(pid);
    ASSERT_TRUE(WIFEXITED(status)) << "velmoro ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(read_file(dir.at("UPLOADS/GAME.ZIP")), "data");
    EXPECT_NE(read_file(dir.at("velmoro.log")).find("Integrity-OK"), std::string::npos)
        << read_file(dir.at("velmoro.log"));
    EXPECT_FALSE(host_exists(dir.at("FAILED")));
  }
}

// A run that ends while the test runs gives no verdict and loses nothing; the archiver is
// stopped with it, whether the signal reached the whole group or velmoro alone.
TEST(VelmoroSignals, AHangupOrTerminationEndsTheRunAndTheToolWithIt) {
  struct Case {
    int sig;
    bool whole_group;
  };
  const Case cases[] = {{SIGHUP, true}, {SIGTERM, true}, {SIGHUP, false}, {SIGTERM, false}};
  for (const Case& each : cases) {
    SCOPED_TRACE(name_of(each.sig) + (each.whole_group ? " to the group" : " to velmoro"));
    TempDir dir;
    make_board(dir, dir.path() + "/tools/", "data");
    fs::create_directories(dir.at("tools"));
    fs::copy_file(HANG_TOOL_PATH, dir.at("tools/pkunzip.exe"));
    setenv("HANG_TOOL_PID_FILE", dir.at("tool.pid").c_str(), 1);
    pid_t pid = start_velmoro(dir);
    unsetenv("HANG_TOOL_PID_FILE");
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(comes_true([&] { return !read_file(dir.at("tool.pid")).empty(); })) << "the test never started";
    pid_t tool = static_cast<pid_t>(std::atoi(read_file(dir.at("tool.pid")).c_str()));
    kill(each.whole_group ? -pid : pid, each.sig);
    int status = wait_status(pid);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), each.sig);
    EXPECT_TRUE(wait_until_gone(tool)) << "the tool outlived velmoro";
    EXPECT_EQ(read_file(dir.at("UPLOADS/GAME.ZIP")), "data");
    EXPECT_EQ(read_file(dir.at("velmoro.log")).find("Integrity-"), std::string::npos)
        << read_file(dir.at("velmoro.log"));
    EXPECT_FALSE(host_exists(dir.at("FAILED")));
  }
}

// Through the real adapter: velmoro, PKUNZIP and the Debian tool it runs. However velmoro
// ends, even by SIGKILL, which it cannot see, no process of the chain stays behind.
TEST(VelmoroSignals, NothingOfTheAdapterChainOutlivesVelmoro) {
  for (int sig : {SIGHUP, SIGTERM, SIGKILL}) {
    SCOPED_TRACE(name_of(sig));
    TempDir dir;
    std::string upload = zip_bytes_for_unzip({{"README.TXT", "read me\r\n"}});
    make_board(dir, std::string(ADAPTERS_DIR) + "/", upload);
    // The adapters read the board's own settings: unzip hangs.
    write_file(dir.at("adapters.ini"), "unzip = " + std::string(HANG_TOOL_PATH) + "\n");
    std::string marker = dir.at("UPLOADS/GAME.ZIP");
    pid_t pid = start_velmoro(dir);
    ASSERT_GT(pid, 0);
    // The adapter and the tool both name the upload on their command lines.
    ASSERT_TRUE(comes_true([&] {
      for (pid_t each : processes_naming(marker)) {
        if (read_file("/proc/" + std::to_string(each) + "/cmdline").find(HANG_TOOL_PATH) != std::string::npos) return true;
      }
      return false;
    })) << "the tool never started";
    kill(sig == SIGKILL ? pid : -pid, sig);
    int status = wait_status(pid);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), sig);
    EXPECT_TRUE(comes_true([&] { return processes_naming(marker).empty(); })) << "part of the chain outlived velmoro";
    EXPECT_EQ(read_file(dir.at("UPLOADS/GAME.ZIP")), upload);
    EXPECT_FALSE(host_exists(dir.at("FAILED")));
  }
}
