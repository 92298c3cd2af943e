// velmoro's fixed pauses, timed on its plain output: about a second's wait before the
// status box, and a closing pause of six dots a second apart and a last second. The
// program that is installed makes them even with the test suite's switch set (it is built
// without it); the velmoro the suite runs skips them with the switch, dots and all else
// unchanged.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/board_setup.hpp"
#include "tests/support/test_support.hpp"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Each piece of standard output with the seconds since the start at which it arrived.
struct TimedRun {
  std::vector<std::pair<double, std::string>> pieces;
  double end = 0;
  int code = -1;
};

// Runs program N UPLOADS in dir, the switch set, and times what it writes and its end.
TimedRun run_timed(const std::string& program, const std::string& dir) {
  TimedRun run;
  std::vector<std::string> words = {program, "N", dir + "/UPLOADS"};
  std::vector<char*> argv = argv_of(words);
  std::vector<std::string> entries = {"VELMORO_TEST_NO_PAUSES=1"};
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (std::string(*entry).rfind("VELMORO_TEST_NO_PAUSES=", 0) != 0) entries.push_back(*entry);
  }
  std::vector<char*> envp = argv_of(entries);
  int out[2];
  if (pipe(out) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  auto start = std::chrono::steady_clock::now();
  auto seconds = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
  pid_t pid = -1;
  int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (spawned != 0) {
    close(out[0]);
    return run;
  }
  char buffer[4096];
  for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;) run.pieces.emplace_back(seconds(), std::string(buffer, got));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  run.end = seconds();
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// The arrival of the status box and of each closing dot pair.
struct Pauses {
  double box = -1;
  std::vector<double> dots;
};

Pauses pauses_of(const TimedRun& run) {
  Pauses p;
  for (const auto& [at, text] : run.pieces) {
    if (p.box < 0 && text.find("PLEASE WAIT") != std::string::npos) p.box = at;
    // The closing pause writes nothing but its dots; the box's own text has dots too.
    if (!text.empty() && text.find_first_not_of('.') == std::string::npos) p.dots.insert(p.dots.end(), text.size() / 2, at);
  }
  return p;
}

void make_board(const TempDir& dir) {
  write_board_settings(dir.path(), tested_only_settings(dir.path()));
  fs::create_directories(dir.at("UPLOADS"));
}

}  // namespace

TEST(VelmoroPauses, TheInstalledProgramPausesWhateverTheSwitchSays) {
  TempDir dir;
  make_board(dir);
  TimedRun run = run_timed(VELMORO_INSTALLED_PATH, dir.path());
  ASSERT_EQ(run.code, 0);
  Pauses p = pauses_of(run);
  EXPECT_GT(p.box, 0.6) << "the wait before the status box";
  EXPECT_LT(p.box, 1.6);
  ASSERT_EQ(p.dots.size(), 6u);
  double before = p.box;
  for (double dot : p.dots) {
    EXPECT_GT(dot - before, dot == p.dots.front() ? 0.0 : 0.6) << "a second between the dots";
    EXPECT_LT(dot - before, 1.6);
    before = dot;
  }
  EXPECT_GT(run.end - p.dots.back(), 0.6) << "the last second after the dots";
  EXPECT_LT(run.end - p.dots.back(), 1.6);
  EXPECT_GT(run.end, 6.5);
}

TEST(VelmoroPauses, TheTestBuildSkipsThemWithTheSwitch) {
#ifndef VELMORO_TEST_SWITCHES
  GTEST_SKIP() << "built without the test switches";
#endif
  TempDir dir;
  make_board(dir);
  TimedRun run = run_timed(VELMORO_PATH, dir.path());
  ASSERT_EQ(run.code, 0);
  Pauses p = pauses_of(run);
  EXPECT_GE(p.box, 0) << "the status box still shows";
  EXPECT_EQ(p.dots.size(), 6u) << "the dots still show";
  EXPECT_LT(run.end, 1.0);
}
