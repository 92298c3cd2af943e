#include "velmoro/driver/board_lock.hpp"

#include <cstdio>
#include <string>

#include "common/show_text.hpp"
#include "platform/clock.hpp"
#include "platform/file_lock.hpp"
#include "velmoro/tools/error_exit.hpp"

namespace {

int g_lock_fd = NO_LOCK_FILE;             // set by take_board_lock while this run holds it
int64_t g_wait_limit_ms = BOARD_LOCK_WAIT_MS;  // set by board_lock_set_wait_limit_ms
bool g_quiet = false;                          // set by board_lock_set_quiet

const char* const WAITING_NOTICE =
    "Another node is processing uploads on this board.  Waiting for it to finish...";

std::string wait_limit_text() {
  if (g_wait_limit_ms >= 60000) return std::to_string(g_wait_limit_ms / 60000) + " minutes";
  return std::to_string((g_wait_limit_ms + 999) / 1000) + " seconds";
}

// The screen shows the notice in screen mode; plain mode draws no screen, so there the
// notice goes to standard error even when that is the terminal.
void show_waiting_notice(bool screen_mode) {
  if (screen_mode) {
    show_text(1, 1, COLOR_WHITE, COLOR_BLACK, 0, WAITING_NOTICE);
    say_on_standard_error(WAITING_NOTICE);
  } else {
    std::fprintf(stderr, "velmoro: %s (at most %s)\n", WAITING_NOTICE, wait_limit_text().c_str());
    std::fflush(stderr);
  }
}

// Retries until the lock is taken, refused, or the wait limit has passed.
LockAttempt wait_for_lock(int fd, bool screen_mode) {
  LockAttempt attempt = lock_file_try(fd);
  if (attempt != LockAttempt::BUSY) return attempt;
  if (!g_quiet) show_waiting_notice(screen_mode);
  int64_t started = clock_ms();
  while (attempt == LockAttempt::BUSY && clock_ms() - started < g_wait_limit_ms) {
    // A quiet caller waits only for the brief writes of another in-process run.
    clock_sleep_ms(g_quiet ? BOARD_LOCK_QUIET_RETRY_MS : BOARD_LOCK_RETRY_MS);
    attempt = lock_file_try(fd);
  }
  return attempt;
}

}  // namespace

void take_board_lock(bool screen_mode) {
  release_board_lock();
  int fd = lock_file_open(BOARD_LOCK_FILE);
  LockAttempt attempt = fd == NO_LOCK_FILE ? LockAttempt::FAILED : wait_for_lock(fd, screen_mode);
  if (attempt == LockAttempt::TAKEN) {
    g_lock_fd = fd;
    return;
  }
  if (fd == NO_LOCK_FILE) {
    // The usual cause is a board made by root and not given to the board's user.
    say_on_standard_error(std::string("cannot open ") + BOARD_LOCK_FILE + " in the board directory: " +
                          lock_file_error() + "; the board's user must own the directory");
  }
  lock_file_close(fd);
  if (attempt == LockAttempt::BUSY) {
    fail_start("ERROR: Another node is still processing uploads on this board!", "", 3);
  }
  fail_start("ERROR: Could not lock VELMORO.LCK in the board directory!", "", 3);
}

void board_lock_set_quiet(bool quiet) { g_quiet = quiet; }

void board_lock_pause() { lock_file_unlock(g_lock_fd); }

bool board_lock_resume() { return g_lock_fd != NO_LOCK_FILE && lock_file_wait(g_lock_fd) == LockAttempt::TAKEN; }

void release_board_lock() {
  lock_file_close(g_lock_fd);
  g_lock_fd = NO_LOCK_FILE;
}

void board_lock_set_wait_limit_ms(int64_t ms) {
  g_wait_limit_ms = ms > 0 ? ms : BOARD_LOCK_WAIT_MS;
}
