#include "velcheck/velmoro_run.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <vector>

extern char** environ;

namespace {

volatile sig_atomic_t stop_signal = 0;

void on_stop(int signal_number) { stop_signal = signal_number; }

// velmoro and its tools, in a session of their own, hear no terminal: they get the stop
// once, as a group, and are waited for, so that the upload can then be put back.
void pass_on_stop(pid_t pid, bool& passed_on) {
  if (stop_signal == 0 || passed_on) return;
  kill(-pid, SIGTERM);
  passed_on = true;
}

}  // namespace

void catch_stop_signals() {
  struct sigaction action = {};
  action.sa_handler = on_stop;
  sigemptyset(&action.sa_mask);
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaction(signal_number, &action, nullptr);
}

int stop_signal_caught() { return stop_signal; }

int run_velmoro(const std::string& velmoro_path, const std::string& upload_dir, const std::string& caller) {
  std::vector<std::string> words = {velmoro_path, "N", upload_dir};
  if (!caller.empty()) words.push_back(caller);
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults, empty;
  sigfillset(&defaults);
  sigemptyset(&empty);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &empty);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = -1;
  int started = posix_spawn(&pid, velmoro_path.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (started != 0) return -1;
  int status = 0;
  bool passed_on = false;
  pass_on_stop(pid, passed_on);
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
    pass_on_stop(pid, passed_on);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 256 + WTERMSIG(status);
}
