#include "velcheck/velmoro_run.hpp"

#include <signal.h>

#include "platform/spawn.hpp"

namespace {

volatile sig_atomic_t stop_signal = 0;

void on_stop(int signal_number) { stop_signal = signal_number; }

}  // namespace

void catch_stop_signals() {
  struct sigaction action = {};
  action.sa_handler = on_stop;
  sigemptyset(&action.sa_mask);
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaction(signal_number, &action, nullptr);
}

int stop_signal_caught() { return stop_signal; }

int run_velmoro(const std::string& velmoro_path, const std::string& upload_dir, const std::string& caller) {
  SpawnOptions options;
  options.program = velmoro_path;
  options.argv = {velmoro_path, "N", upload_dir};
  if (!caller.empty()) options.argv.push_back(caller);
  options.stdin_null = true;
  options.out.file = "/dev/null";
  // velmoro and its tools hear no terminal: a stop reaches them as one group, and they are
  // waited for, so that the upload can then be put back.
  options.own_session = true;
  options.stop_requested = [] { return stop_signal != 0; };
  SpawnResult result = spawn_and_wait(options);
  switch (result.end) {
    case SpawnEnd::EXITED: return result.code;
    case SpawnEnd::SIGNALLED: return 256 + result.code;
    case SpawnEnd::CANCELLED: return 256 + SIGTERM;
    default: return -1;
  }
}
