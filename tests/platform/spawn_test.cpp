// The one child-process spawner behind velmoro's runner and the adapters' tool runs: exit
// codes and signals, redirections, the working directory, the environment, the file size
// limit, process groups, and stopping the child (at the deadline, by the watch, on request)
// together with everything it started. Every case runs waiting on a pidfd and again
// polling, as on a kernel without pidfd_open.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/read_only_view.hpp"
#include "platform/spawn.hpp"
#include "platform/write_confinement.hpp"
#include "tests/support/process_support.hpp"
#include "tests/support/test_support.hpp"

namespace {

const char* const SHELL = "/bin/sh";

SpawnOptions shell(const std::string& script) {
  SpawnOptions options;
  options.program = SHELL;
  options.argv = {"sh", "-c", script};
  return options;
}

SpawnOptions hang_tool() {
  SpawnOptions options;
  options.program = HANG_TOOL_PATH;
  return options;
}

class Spawn : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { spawn_force_polling(GetParam()); }
  void TearDown() override {
    spawn_force_polling(false);
    unsetenv("HANG_TOOL_GRANDCHILD");
    unsetenv("HANG_TOOL_EXITS");
  }
  // Makes the hang tool start a process that outlives it unless it is stopped too.
  void with_grandchild() { setenv("HANG_TOOL_GRANDCHILD", dir_.at("grandchild").c_str(), 1); }
  void expect_grandchild_gone() {
    pid_t grandchild = std::atoi(read_file(dir_.at("grandchild.pid")).c_str());
    ASSERT_GT(grandchild, 0);
    EXPECT_TRUE(wait_until_gone(grandchild)) << "the grandchild survived";
    EXPECT_FALSE(host_exists(dir_.at("grandchild.marker")));
  }

  TempDir dir_;
};

INSTANTIATE_TEST_SUITE_P(Waiting, Spawn, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Polling" : "OnPidfd"; });

}  // namespace

TEST_P(Spawn, ExitCodesAndSignalsComeBackAsTheyAre) {
  struct Case {
    const char* script;
    SpawnEnd end;
    int code;
  } cases[] = {
      {"exit 0", SpawnEnd::EXITED, 0},           {"exit 7", SpawnEnd::EXITED, 7},
      {"exit 255", SpawnEnd::EXITED, 255},       {"kill -INT $$", SpawnEnd::SIGNALLED, SIGINT},
      {"kill -SEGV $$", SpawnEnd::SIGNALLED, SIGSEGV},
  };
  // Without timers the wait blocks; with them it watches the clock. A child that dies
  // with us is started by fork, the rest by posix_spawn: both the same.
  for (int death_signal : {0, SIGTERM}) {
    for (long long time_limit_ms : {0LL, 60'000LL}) {
      for (const Case& c : cases) {
        SpawnOptions options = shell(c.script);
        options.time_limit_ms = time_limit_ms;
        options.parent_death_signal = death_signal;
        SpawnResult result = spawn_and_wait(options);
        EXPECT_EQ(result.end, c.end) << c.script << " " << time_limit_ms << " " << death_signal;
        EXPECT_EQ(result.code, c.code) << c.script << " " << time_limit_ms << " " << death_signal;
      }
    }
    SpawnOptions missing;
    missing.program = dir_.at("no-such-program");
    missing.parent_death_signal = death_signal;
    EXPECT_EQ(spawn_and_wait(missing).end, SpawnEnd::FAILED);
    SpawnOptions bad_dir = shell("exit 0");
    bad_dir.dir = dir_.at("no-such-dir");
    bad_dir.parent_death_signal = death_signal;
    EXPECT_EQ(spawn_and_wait(bad_dir).end, SpawnEnd::FAILED);
  }
}

TEST_P(Spawn, StreamsDirectoryAndTheFileSizeLimitReachTheChild) {
  for (int death_signal : {0, SIGTERM}) {
    SCOPED_TRACE(death_signal);
    write_file(dir_.at("work/.keep"), "");
    write_file(dir_.at("in.txt"), "given\n");
    int err_fd = open(dir_.at("err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(err_fd, 0);
    SpawnOptions options = shell("pwd; cat; echo oops >&2");
    options.dir = dir_.at("work");
    options.stdin_null = true;
    options.out.file = dir_.at("out.txt");
    options.err.fd = err_fd;
    options.parent_death_signal = death_signal;
    EXPECT_EQ(spawn_and_wait(options).end, SpawnEnd::EXITED);
    options.stdin_file = dir_.at("in.txt");
    options.out.file = dir_.at("read.txt");
    EXPECT_EQ(spawn_and_wait(options).end, SpawnEnd::EXITED);
    close(err_fd);
    EXPECT_EQ(read_file(dir_.at("out.txt")), dir_.at("work") + "\n");
    EXPECT_EQ(read_file(dir_.at("read.txt")), dir_.at("work") + "\ngiven\n");
    EXPECT_EQ(read_file(dir_.at("err.txt")), "oops\noops\n");

    rlimit before, after;
    getrlimit(RLIMIT_FSIZE, &before);
    SpawnOptions writer = shell("exec head -c 5000 /dev/zero > big");
    writer.dir = dir_.at("work");
    writer.file_size_limit = 1000;
    writer.parent_death_signal = death_signal;
    SpawnResult result = spawn_and_wait(writer);
    EXPECT_EQ(result.end, SpawnEnd::SIGNALLED);
    EXPECT_EQ(result.code, SIGXFSZ);
    getrlimit(RLIMIT_FSIZE, &after);
    EXPECT_EQ(after.rlim_cur, before.rlim_cur) << "our own limit is back";
  }
}

TEST_P(Spawn, TheChildHasOurEnvironmentWithTheGivenEntriesInPlace) {
  setenv("SPAWN_KEPT", "ours", 1);
  setenv("SPAWN_REPLACED", "ours", 1);
  SpawnOptions options = shell("echo \"$SPAWN_KEPT|$SPAWN_REPLACED|$SPAWN_ADDED\"");
  options.out.file = dir_.at("plain.txt");
  EXPECT_EQ(spawn_and_wait(options).end, SpawnEnd::EXITED);
  options.environment = {"SPAWN_REPLACED=given", "SPAWN_ADDED=new"};
  options.out.file = dir_.at("given.txt");
  EXPECT_EQ(spawn_and_wait(options).end, SpawnEnd::EXITED);
  unsetenv("SPAWN_KEPT");
  unsetenv("SPAWN_REPLACED");
  EXPECT_EQ(read_file(dir_.at("plain.txt")), "ours|ours|\n");
  EXPECT_EQ(read_file(dir_.at("given.txt")), "ours|given|new\n");
}

TEST_P(Spawn, TheChildLeadsAGroupOfItsOwnOnlyWhenAsked) {
  // Field 5 of /proc/PID/stat is the process group.
  for (bool own_group : {false, true}) {
    for (int death_signal : {0, SIGTERM}) {
      SpawnOptions options = shell("echo $$; cut -d' ' -f5 /proc/$$/stat");
      options.own_process_group = own_group;
      options.parent_death_signal = death_signal;
      options.out.file = dir_.at("ids.txt");
      ASSERT_EQ(spawn_and_wait(options).end, SpawnEnd::EXITED);
      std::string ids = read_file(dir_.at("ids.txt"));
      size_t cut = ids.find('\n');
      ASSERT_NE(cut, std::string::npos) << ids;
      int pid = std::atoi(ids.c_str()), group = std::atoi(ids.c_str() + cut + 1);
      EXPECT_EQ(group, own_group ? pid : static_cast<int>(getpgrp())) << ids;
    }
  }
}

TEST_P(Spawn, AtTheDeadlineTheWholeGroupIsStopped) {
  with_grandchild();
  SpawnOptions options = hang_tool();
  options.own_process_group = true;
  options.time_limit_ms = 300;
  EXPECT_EQ(spawn_and_wait(options).end, SpawnEnd::TIMED_OUT);
  expect_grandchild_gone();
}

TEST_P(Spawn, NothingAChildStartedOutlivesIt) {
  with_grandchild();
  setenv("HANG_TOOL_EXITS", "1", 1);
  SpawnOptions options = hang_tool();
  options.own_process_group = true;
  options.time_limit_ms = 60'000;
  SpawnResult result = spawn_and_wait(options);
  EXPECT_EQ(result.end, SpawnEnd::EXITED);
  EXPECT_EQ(result.code, 0);
  expect_grandchild_gone();
}

TEST_P(Spawn, TheWatchRunsOnItsOwnTimerAndMayStopTheChild) {
  // The exit is seen at once: a quick child is never watched, and the wait does not last
  // until the watch's next turn.
  int calls = 0;
  SpawnOptions quick = shell("exit 3");
  quick.time_limit_ms = 60'000;
  quick.watch_interval_ms = 60'000;
  quick.watch = [&] { return ++calls, false; };
  EXPECT_EQ(spawn_and_wait(quick).code, 3);
  EXPECT_EQ(calls, 0);

  with_grandchild();
  SpawnOptions hanging = hang_tool();
  hanging.own_process_group = true;
  hanging.time_limit_ms = 60'000;
  hanging.watch_interval_ms = 10;
  hanging.watch = [&] { return ++calls == 3; };
  EXPECT_EQ(spawn_and_wait(hanging).end, SpawnEnd::WATCHED);
  EXPECT_EQ(calls, 3);
  expect_grandchild_gone();
}

TEST_P(Spawn, AStopRequestStopsTheChild) {
  int checks = 0;
  SpawnOptions options = hang_tool();
  options.own_process_group = true;
  options.stop_requested = [&] { return ++checks == 2; };
  EXPECT_EQ(spawn_and_wait(options).end, SpawnEnd::CANCELLED);
  EXPECT_EQ(checks, 2);
}

// With a grace time the stopped child is asked first: one that handles SIGTERM ends in its
// own way, and what it started goes with it.
TEST_P(Spawn, AStopRequestWithAGraceTimeLetsTheChildEndByItself) {
  SpawnOptions options = shell("trap 'echo asked > \"$0\"; exit 0' TERM; while :; do sleep 0.05; done");
  options.argv.push_back(dir_.at("asked.txt"));
  options.own_process_group = true;
  options.err.file = "/dev/null";  // the shell's word on its stopped sleep
  int checks = 0;
  options.stop_requested = [&] { return ++checks == 3; };
  options.stop_grace_ms = 2000;
  EXPECT_EQ(spawn_and_wait(options).end, SpawnEnd::CANCELLED);
  EXPECT_EQ(read_file(dir_.at("asked.txt")), "asked\n");
}

// The spawner killed outright (SIGKILL: nothing of it runs) leaves no child running: the
// kernel gives the child its death signal.
void note_signal(int) {}

// The child that dies with us shares our memory until its exec: what it sets up for the
// program (handlers back at their defaults, an open mask, its directory, its file size
// limit) must stay its own, whether the program starts or not.
TEST_P(Spawn, AChildsPreparationLeavesOurHandlersMaskDirectoryAndLimitAlone) {
  write_file(dir_.at("work/.keep"), "");
  struct Case {
    const char* name;
    std::string program, dir;
    SpawnEnd end;
  } cases[] = {
      {"started", SHELL, dir_.at("work"), SpawnEnd::EXITED},
      {"no program", dir_.at("no-such-program"), "", SpawnEnd::FAILED},
      {"no directory", SHELL, dir_.at("no-such-dir"), SpawnEnd::FAILED},
  };
  struct sigaction ours = {}, before_action = {};
  ours.sa_handler = note_signal;
  sigemptyset(&ours.sa_mask);
  ASSERT_EQ(sigaction(SIGUSR1, &ours, &before_action), 0);
  sigset_t blocked, before_mask;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGUSR2);
  ASSERT_EQ(sigprocmask(SIG_BLOCK, &blocked, &before_mask), 0);
  std::string cwd = std::filesystem::current_path().string();
  rlimit limit_before;
  getrlimit(RLIMIT_FSIZE, &limit_before);
  pid_t group = getpgrp();
  for (const Case& c : cases) {
    SpawnOptions options = shell("exit 0");
    options.program = c.program;
    options.dir = c.dir;
    options.own_process_group = true;
    options.file_size_limit = 1000;
    options.parent_death_signal = SIGTERM;
    EXPECT_EQ(spawn_and_wait(options).end, c.end) << c.name;
    struct sigaction now = {};
    sigaction(SIGUSR1, nullptr, &now);
    EXPECT_EQ(now.sa_handler, note_signal) << c.name;
    sigset_t mask;
    sigprocmask(SIG_BLOCK, nullptr, &mask);
    EXPECT_EQ(sigismember(&mask, SIGUSR2), 1) << c.name;
    EXPECT_EQ(sigismember(&mask, SIGTERM), 0) << c.name;
    EXPECT_EQ(std::filesystem::current_path().string(), cwd) << c.name;
    rlimit limit;
    getrlimit(RLIMIT_FSIZE, &limit);
    EXPECT_EQ(limit.rlim_cur, limit_before.rlim_cur) << c.name;
    EXPECT_EQ(getpgrp(), group) << c.name;
  }
  sigprocmask(SIG_SETMASK, &before_mask, nullptr);
  sigaction(SIGUSR1, &before_action, nullptr);
}

TEST_P(Spawn, AChildAskedToDieWithUsDiesEvenWhenWeAreKilled) {
  setenv("HANG_TOOL_PID_FILE", dir_.at("child.pid").c_str(), 1);
  pid_t spawner = fork();
  if (spawner == 0) {
    SpawnOptions options = hang_tool();
    options.own_process_group = true;
    options.parent_death_signal = SIGTERM;
    spawn_and_wait(options);
    _exit(0);
  }
  unsetenv("HANG_TOOL_PID_FILE");
  ASSERT_GT(spawner, 0);
  for (int i = 0; i < 1000 && read_file(dir_.at("child.pid")).empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  pid_t child = std::atoi(read_file(dir_.at("child.pid")).c_str());
  ASSERT_GT(child, 0);
  kill(spawner, SIGKILL);
  int status = 0;
  waitpid(spawner, &status, 0);
  EXPECT_TRUE(wait_until_gone(child)) << "the child outlived its parent";
}

TEST(SpawnDeathSignal, IsRefusedForAConfinedChild) {
  TempDir dir;
  SpawnOptions options = shell("exit 0");
  options.parent_death_signal = SIGTERM;
  options.confine_writes_to = dir.path();
  EXPECT_EQ(spawn_and_wait(options).end, SpawnEnd::FAILED);
  options.confine_writes_to.clear();
  options.shut_in = true;
  EXPECT_EQ(spawn_and_wait(options).end, SpawnEnd::FAILED);
}

// Confined, the child writes below its directory as it likes, to /dev/null, and nowhere
// else; it makes no pipe file even there. We stay free to write anywhere.
TEST(SpawnConfinement, AConfinedChildWritesOnlyBelowItsDirectory) {
  if (!write_confinement_available()) GTEST_SKIP() << "no Landlock here";
  TempDir dir;
  write_file(dir.at("inside/old"), "old");
  write_file(dir.at("outside/old"), "old");
  SpawnOptions options = shell(
      "cd \"$0\" && mkdir -p inside/sub && echo new > inside/sub/made && mv inside/sub/made inside/moved &&"
      " rm inside/old && ln -s moved inside/link && echo > /dev/null &&"
      " { echo x > outside/made; rm -f outside/old; mkfifo inside/fifo; true; }");
  options.argv.push_back(dir.path());
  options.confine_writes_to = dir.at("inside");
  SpawnResult result = spawn_and_wait(options);
  EXPECT_EQ(result.end, SpawnEnd::EXITED);
  EXPECT_EQ(result.code, 0);
  EXPECT_EQ(read_file(dir.at("inside/moved")), "new\n");
  EXPECT_FALSE(host_exists(dir.at("inside/old")));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.at("inside/link")));
  EXPECT_FALSE(host_exists(dir.at("inside/fifo")));
  EXPECT_FALSE(host_exists(dir.at("outside/made")));
  EXPECT_EQ(read_file(dir.at("outside/old")), "old");
  write_file(dir.at("outside/ours"), "still ours");
  EXPECT_EQ(read_file(dir.at("outside/ours")), "still ours");
}

// Only 0-2 reach the child, in a session without a terminal when asked: descriptors of ours
// are closed in it, close-on-exec or not, even the ones its streams were duplicated from.
TEST_P(Spawn, OnlyTheStandardStreamsAndNoTerminalReachTheChild) {
  int out_fd = open(dir_.at("out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);  // inheritable
  int err_fd = open(dir_.at("err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(out_fd, 3);
  ASSERT_GE(err_fd, 3);
  std::string script = "ls /proc/self/fd | sort -n | tr '\\n' ' '; echo; cut -d' ' -f6,7 /proc/$$/stat >&2";
  for (bool own_session : {false, true}) {
    SpawnOptions options = shell(script);
    options.stdin_null = true;
    options.out.fd = out_fd;
    options.err.fd = err_fd;
    options.own_session = own_session;
    ftruncate(out_fd, 0);
    ftruncate(err_fd, 0);
    lseek(out_fd, 0, SEEK_SET);
    lseek(err_fd, 0, SEEK_SET);
    EXPECT_EQ(spawn_and_wait(options).end, SpawnEnd::EXITED);
    // ls sees its own listing descriptor as well, numbered 3.
    EXPECT_EQ(read_file(dir_.at("out.txt")), "0 1 2 3 \n") << own_session;
    // Fields 6 and 7 of stat: the session and the controlling terminal (0 for none).
    std::string session = read_file(dir_.at("err.txt"));
    if (own_session) {
      EXPECT_EQ(session.substr(session.find(' ') + 1), "0\n") << session;
    }
  }
  close(out_fd);
  close(err_fd);
}

// A shut-in child, in the read-only view or under Landlock rules, in a session of its own,
// still takes everything it started with it, at the deadline and when it ends by itself.
// (Its process ids may be of a namespace of its own: what is left is seen by its marker.)
TEST(SpawnShutIn, NothingAShutInChildStartedOutlivesIt) {
  TempDir dir;
  std::vector<std::string> markers;
  for (bool in_view : {true, false}) {
    if (in_view && !read_only_view_usable()) continue;
    if (!in_view && !write_confinement_available()) continue;
    spawn_without_read_only_view(!in_view);
    for (bool exits : {false, true}) {
      std::string grandchild = dir.at(std::string(in_view ? "view" : "rules") + (exits ? "-exits" : "-stopped"));
      setenv("HANG_TOOL_GRANDCHILD", grandchild.c_str(), 1);
      if (exits) setenv("HANG_TOOL_EXITS", "1", 1);
      SpawnOptions options = hang_tool();
      options.own_session = true;
      options.shut_in = true;
      options.confine_writes_to = dir.path();
      options.time_limit_ms = exits ? 60'000 : 300;
      EXPECT_EQ(spawn_and_wait(options).end, exits ? SpawnEnd::EXITED : SpawnEnd::TIMED_OUT) << grandchild;
      EXPECT_TRUE(host_exists(grandchild + ".pid")) << grandchild << ": the grandchild never started";
      unsetenv("HANG_TOOL_GRANDCHILD");
      unsetenv("HANG_TOOL_EXITS");
      markers.push_back(grandchild + ".marker");
    }
  }
  spawn_without_read_only_view(false);
  if (markers.empty()) GTEST_SKIP() << "this system can shut no child in";
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  for (const std::string& marker : markers) EXPECT_FALSE(host_exists(marker)) << marker;
}

// Where bubblewrap is installed but the kernel refuses its namespaces, the first shut-in
// run finds out by itself: the program runs once, under the Landlock rules, its standard
// error holds nothing of bubblewrap's complaint, and the view is not tried again. Where
// the run's standard error cannot be put back (a pipe), a probe is asked first instead.
TEST(SpawnShutIn, ARefusedViewCostsNoRunAndLeavesNoTrace) {
  if (!write_confinement_available()) GTEST_SKIP() << "no Landlock rules here";
  TempDir dir;
  std::string view = dir.at("refusing-view"), tries = dir.at("view-tries"), runs = dir.at("runs");
  write_file(view, "#!/bin/sh\necho try >> " + tries + "\necho 'bwrap: setting up uid map: Permission denied' >&2\nexit 1\n");
  chmod(view.c_str(), 0755);
  auto shut_in_run = [&](const SpawnStream& err) {
    SpawnOptions options = shell("echo ran >> " + runs + "; echo said >&2; exit 3");
    options.shut_in = true;
    options.confine_writes_to = dir.path();
    options.err = err;
    return spawn_and_wait(options);
  };
  auto lines = [](const std::string& path) { return host_exists(path) ? read_file(path) : std::string(); };

  spawn_use_read_only_view_program(view);
  int errors = open(dir.at("errors").c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(write(errors, "before\n", 7), 0);
  SpawnResult first = shut_in_run({"", errors});
  EXPECT_EQ(first.end, SpawnEnd::EXITED);
  EXPECT_EQ(first.code, 3);
  EXPECT_EQ(read_file(dir.at("errors")), "before\nsaid\n");
  EXPECT_EQ(shut_in_run({dir.at("errors2"), -1}).code, 3);
  EXPECT_EQ(read_file(dir.at("errors2")), "said\n");
  EXPECT_EQ(lines(tries), "try\ntry\n") << "one run in the view and one probe, then never again";
  EXPECT_EQ(lines(runs), "ran\nran\n");
  close(errors);

  spawn_use_read_only_view_program(view);
  write_file(tries, "");
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
  EXPECT_EQ(shut_in_run({"", ends[1]}).code, 3);
  close(ends[1]);
  char said[64] = {};
  ssize_t got = read(ends[0], said, sizeof said - 1);
  close(ends[0]);
  EXPECT_EQ(std::string(said, got > 0 ? static_cast<size_t>(got) : 0), "said\n");
  EXPECT_EQ(lines(tries), "try\n") << "the probe alone";
  spawn_use_read_only_view_program("");
}

// A program's own exit status 1 under a view that builds stands: it is not run again.
TEST(SpawnShutIn, AProgramsOwnFailureInTheViewIsNotRunAgain) {
  spawn_use_read_only_view_program("");
  if (!read_only_view_usable()) GTEST_SKIP() << "bubblewrap builds no view here";
  spawn_use_read_only_view_program("");
  TempDir dir;
  std::string runs = dir.at("runs");
  SpawnOptions options = shell("echo ran >> " + runs + "; exit 1");
  options.shut_in = true;
  options.confine_writes_to = dir.path();
  options.err.file = dir.at("errors");
  SpawnResult result = spawn_and_wait(options);
  EXPECT_EQ(result.end, SpawnEnd::EXITED);
  EXPECT_EQ(result.code, 1);
  EXPECT_EQ(read_file(runs), "ran\n");
  EXPECT_TRUE(read_only_view_usable());
}
