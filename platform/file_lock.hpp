#pragma once
// An exclusive lock held on a file (flock(2)). The descriptor is close-on-exec, so child
// programs never hold the lock, and the kernel drops it when the process ends, however
// it ends.
#include <string>

constexpr int NO_LOCK_FILE = -1;

enum class LockAttempt {
  TAKEN,   // this process now holds the lock
  BUSY,    // another holder has it
  FAILED,  // the file system refused the lock
};

// Opens the host file for locking, creating it when missing; NO_LOCK_FILE on failure.
int lock_file_open(const std::string& host_path);
// Why the last lock_file_open failed, in the system's words ("Permission denied").
std::string lock_file_error();
// One attempt at the exclusive lock, without waiting.
LockAttempt lock_file_try(int fd);
// Waits as long as it takes for the exclusive lock; FAILED when the file system refuses it.
LockAttempt lock_file_wait(int fd);
// Drops the lock and keeps the descriptor, for a holder that takes it again soon.
void lock_file_unlock(int fd);
// Closes the descriptor, which drops the lock.
void lock_file_close(int fd);
