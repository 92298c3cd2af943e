#include "adapters/common/host_tool.hpp"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

#include <utility>

#include "adapters/common/messages.hpp"
#include "adapters/common/settings.hpp"

extern char** environ;

namespace {

volatile sig_atomic_t interrupt_signal = 0;
const int INTERRUPT_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr long MAX_POLL_NANOSECONDS = 20'000'000;

void on_interrupt(int signal_number) { interrupt_signal = signal_number; }

double seconds_now() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

std::vector<char*> argument_vector(const ToolCall& call, std::vector<std::string>& words) {
  words.clear();
  words.push_back(call.program);
  words.insert(words.end(), call.args.begin(), call.args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  return argv;
}

// The child starts with every signal at its default and none blocked, whatever we catch.
void prepare_attributes(posix_spawnattr_t& attributes) {
  posix_spawnattr_init(&attributes);
  sigset_t defaults, empty;
  sigfillset(&defaults);
  sigemptyset(&empty);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &empty);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
}

void prepare_actions(posix_spawn_file_actions_t& actions, const ToolCall& call) {
  posix_spawn_file_actions_init(&actions);
  const char* input = call.input_file.empty() ? "/dev/null" : call.input_file.c_str();
  posix_spawn_file_actions_addopen(&actions, 0, input, O_RDONLY, 0);
  if (!call.output_file.empty()) {
    posix_spawn_file_actions_addopen(&actions, 1, call.output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  if (!call.dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, call.dir.c_str());
}

// The file size limit is ours while the child is created, so that the child inherits it.
int spawn_with_limit(pid_t& pid, const ToolCall& call, char* const argv[]) {
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_t actions;
  prepare_attributes(attributes);
  prepare_actions(actions, call);
  rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  if (call.file_size_limit > 0) {
    rlimit lowered = saved;
    rlim_t wanted = static_cast<rlim_t>(call.file_size_limit) + 1;
    if (saved.rlim_max == RLIM_INFINITY || wanted < saved.rlim_max) lowered.rlim_cur = wanted;
    setrlimit(RLIMIT_FSIZE, &lowered);
  }
  int result = posix_spawn(&pid, call.program.c_str(), &actions, &attributes, argv, environ);
  setrlimit(RLIMIT_FSIZE, &saved);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return result;
}

ToolRun kill_and_reap(pid_t pid, RunEnd end) {
  kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return {end, 0};
}

ToolRun finished_run(int status) {
  if (WIFEXITED(status)) return {RUN_EXITED, WEXITSTATUS(status)};
  int signal_number = WTERMSIG(status);
  if (signal_number == SIGXFSZ) return {RUN_OVER_LIMIT, signal_number};
  return {RUN_SIGNALLED, signal_number};
}

void pause_briefly(long& nanoseconds) {
  timespec pause = {0, nanoseconds};
  nanosleep(&pause, nullptr);
  if (nanoseconds < MAX_POLL_NANOSECONDS) nanoseconds *= 2;
}

ToolRun wait_for(pid_t pid, const RunWatch& watch) {
  double deadline = seconds_now() + static_cast<double>(adapter_settings.time_limit);
  long poll = 500'000;
  for (;;) {
    int status = 0;
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return finished_run(status);
    if (done < 0 && errno != EINTR) return {RUN_SIGNALLED, 0};
    if (interrupted()) return kill_and_reap(pid, RUN_INTERRUPTED);
    if (seconds_now() > deadline) return kill_and_reap(pid, RUN_TIMED_OUT);
    if (watch && watch()) return kill_and_reap(pid, RUN_OVER_LIMIT);
    pause_briefly(poll);
  }
}

}  // namespace

void install_interrupt_handlers() {
  struct sigaction action = {};
  action.sa_handler = on_interrupt;
  sigemptyset(&action.sa_mask);
  for (int signal_number : INTERRUPT_SIGNALS) sigaction(signal_number, &action, nullptr);
  // A core file of a crashing tool would land among the unpacked members.
  rlimit no_core = {0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
}

ToolCall make_tool_call(const std::string& program, std::vector<std::string> args, const std::string& dir) {
  ToolCall call;
  call.program = program;
  call.args = std::move(args);
  call.dir = dir;
  return call;
}

bool interrupted() { return interrupt_signal != 0; }

ToolRun run_host_tool(const ToolCall& call, const RunWatch& watch) {
  std::vector<std::string> words;
  std::vector<char*> argv = argument_vector(call, words);
  pid_t pid = 0;
  if (spawn_with_limit(pid, call, argv.data()) != 0) {
    note("cannot start " + call.program);
    return {RUN_NOT_STARTED, 0};
  }
  ToolRun run = wait_for(pid, watch);
  if (run.end == RUN_TIMED_OUT) note(call.program + " ran longer than the time limit and was stopped");
  if (run.end == RUN_SIGNALLED) note(call.program + " ended by signal " + std::to_string(run.code));
  return run;
}
