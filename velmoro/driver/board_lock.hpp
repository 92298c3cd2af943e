#pragma once
// Runs on one board take turns: a run holds the lock file in the board's directory from
// before it reads velmoro.cfg until the process ends, and a second run waits for it.
#include <cstdint>

constexpr const char* BOARD_LOCK_FILE = "velmoro.lck";
// A run holds the board for a few seconds of fixed pauses plus its tools; a run that
// waits this long is waiting for one that hangs.
constexpr int64_t BOARD_LOCK_WAIT_MS = 10 * 60 * 1000;
constexpr int64_t BOARD_LOCK_RETRY_MS = 100;
constexpr int64_t BOARD_LOCK_QUIET_RETRY_MS = 2;

// Waits up to the wait limit for the board of the current directory; in screen mode a
// notice shows while it waits. When the board stays busy, or the lock file cannot be
// locked, the start-up error ends the process with 1.
void take_board_lock(bool screen_mode);
// An in-process caller that waits for the board as a matter of course: no notice.
void board_lock_set_quiet(bool quiet);
// While a run's stage tool works on its private files the board is free for another
// in-process run; board_lock_resume waits until it is this run's again (false when the
// lock cannot be taken back).
void board_lock_pause();
bool board_lock_resume();
// Drops the lock before the process ends (in-process runs).
void release_board_lock();
// Tests: the longest wait; 0 or less restores BOARD_LOCK_WAIT_MS.
void board_lock_set_wait_limit_ms(int64_t ms);
