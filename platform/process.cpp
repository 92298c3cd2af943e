#include "platform/process.hpp"

#include <signal.h>

#include <cstdio>
#include <cstdlib>

#include "platform/screen.hpp"
#include "platform/terminal_modes.hpp"

namespace {

constexpr int GUARDED_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

std::function<void(int)>& exit_hook() {
  static std::function<void(int)> hook;
  return hook;
}

void restore_at_exit() {
  screen_restore_terminal();
  terminal_modes_restore();
}

// Leaves the terminal usable, then ends by the same signal so the parent sees how.
void restore_and_reraise(int sig) {
  screen_restore_terminal();
  terminal_modes_restore();
  signal(sig, SIG_DFL);
  raise(sig);
}

void guard_signal(int sig) {
  struct sigaction old_action {};
  sigaction(sig, nullptr, &old_action);
  // A signal ignored by whoever started us (nohup) stays ignored.
  if (old_action.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = restore_and_reraise;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, nullptr);
}

}  // namespace

void process_exit(int code) {
  screen_flush();
  std::fflush(nullptr);
  screen_restore_terminal();  // does nothing when no terminal is drawn on
  terminal_modes_restore();  // nor when raw mode was never set
  if (exit_hook()) exit_hook()(code);
  std::exit(code);
}

void process_set_exit_hook(std::function<void(int)> hook) { exit_hook() = std::move(hook); }

void process_install_terminal_guard() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  std::atexit(restore_at_exit);
  for (int sig : GUARDED_SIGNALS) guard_signal(sig);
}
