/*
 * Keeps one terminal's modes for the whole process: saving records the descriptor and its modes,
 * applying marks them as changed, and restoring puts them back once per change.
 */
#include "platform/terminal_modes.hpp"

#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace {

// Atomics because a signal handler restores the modes.
termios g_saved_modes{};
std::atomic<int> g_mode_fd{-1};
std::atomic<bool> g_modes_changed{false};

}  // namespace

void terminal_modes_save(int fd) {
  // Cleared first, so that a handler running during tcgetattr finds no descriptor instead of
  // half-filled modes.
  g_mode_fd.store(-1);
  if (fd >= 0 && tcgetattr(fd, &g_saved_modes) == 0) g_mode_fd.store(fd);
}

int terminal_modes_fd() { return g_mode_fd.load(); }

const termios& terminal_saved_modes() { return g_saved_modes; }

void terminal_modes_apply(const termios& modes) {
  int fd = g_mode_fd.load();
  if (fd < 0) return;
  tcsetattr(fd, TCSANOW, &modes);
  g_modes_changed.store(true);
}

bool terminal_modes_changed() { return g_modes_changed.load(); }

void terminal_modes_restore() {
  int fd = g_mode_fd.load();
  if (fd < 0 || !g_modes_changed.exchange(false)) return;
  // The code a signal interrupted may still be about to read errno.
  int saved_errno = errno;
  tcsetattr(fd, TCSANOW, &g_saved_modes);
  errno = saved_errno;
}
