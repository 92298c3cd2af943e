#pragma once
// Starting a child program by absolute host path and waiting for it: never through a shell,
// every signal at its default and none blocked in the child, optional redirections, a file
// size limit, a deadline that stops the child's whole process group, and a watch run on a
// timer of its own. The exit is seen at once (a pidfd is polled), not at the next tick.
// The child inherits standard input, output and error only: every other descriptor of
// ours is closed in it, whether or not it was opened close-on-exec.
#include <functional>
#include <string>
#include <vector>

enum class SpawnEnd {
  EXITED,     // code is the exit code
  SIGNALLED,  // code is the signal that ended it
  TIMED_OUT,  // stopped at the deadline
  WATCHED,    // stopped because the watch asked for it
  CANCELLED,  // stopped because stop_requested said so
  WITHDRAWN,  // stopped because meanwhile said so
  FAILED,     // could not be started, or not waited for
};

struct SpawnResult {
  SpawnEnd end = SpawnEnd::FAILED;
  int code = 0;
};

// Where a standard stream of the child goes; by default it is inherited.
struct SpawnStream {
  std::string file;  // created (mode 0600) or emptied, opened before the directory change
  int fd = -1;       // or a descriptor of ours, duplicated onto the stream
};

struct SpawnOptions {
  std::string program;            // absolute host path, started as it is (no PATH search)
  std::vector<std::string> argv;  // argv[0] first; empty gives just the program
  std::string dir;                // the child's working directory; "" keeps ours
  bool stdin_null = false;        // standard input from /dev/null
  std::string stdin_file;         // or from this file, opened for reading
  SpawnStream out;                // standard output
  SpawnStream err;                // standard error
  long long file_size_limit = 0;  // largest file the child may write (RLIMIT_FSIZE); 0 keeps ours
  // When set, the child may write only below this directory (see write_confinement.hpp);
  // its redirections are opened under that rule too. Where the kernel cannot confine, the
  // child is not started (SpawnEnd::FAILED): ask write_confinement_available() first.
  std::string confine_writes_to;
  // The child reads hostile input: it is shut in as far as this system allows. Where
  // bubblewrap can build a read-only view (see read_only_view.hpp) it runs in one, writable
  // only below confine_writes_to ("" nowhere but /dev/null); elsewhere under Landlock rules
  // with the shut-in rights (see write_confinement.hpp); where neither works it runs as
  // without, unless confine_writes_to is set (then it is not started).
  bool shut_in = false;
  // "NAME=value" entries for the child's environment, in place of ours of the same name;
  // the rest of ours is inherited.
  std::vector<std::string> environment;
  // The child leads a process group of its own; stopping it stops the whole group, and so
  // does its exit: nothing it started outlives it.
  bool own_process_group = false;
  // The child leads a session of its own (and so a process group): no terminal reaches it.
  bool own_session = false;
  // When not 0, the kernel sends the child this signal when the calling thread ends, even
  // by SIGKILL, so that it never runs on without us; a child already orphaned at its start
  // ends at once. posix_spawn cannot ask for this, so such a child is started with fork.
  // Not with confine_writes_to or shut_in (the child is not started).
  int parent_death_signal = 0;
  long long time_limit_ms = 0;    // 0: wait as long as it takes
  // Called every watch_interval_ms while the child runs (less often when a call is slow);
  // true stops the child.
  std::function<bool()> watch;
  int watch_interval_ms = 150;
  // Runs once as soon as the child has started, before the wait: work of ours done while
  // the child runs. False stops the child at once.
  std::function<bool()> meanwhile;
  // Checked whenever the wait wakes (a signal wakes it, and it wakes at least every
  // SPAWN_STOP_CHECK_MS); true stops the child: at once, or after SIGTERM and at most
  // stop_grace_ms for it to end by itself.
  std::function<bool()> stop_requested;
  int stop_grace_ms = 0;
};

// Time a timed-out child gets between SIGTERM and SIGKILL.
constexpr int SPAWN_TERM_GRACE_MS = 200;
// Longest sleep of a wait that has stop_requested to check.
constexpr int SPAWN_STOP_CHECK_MS = 50;

// Starts the program and waits for it, as the options say.
SpawnResult spawn_and_wait(const SpawnOptions& options);
// Waits by polling instead of on a pidfd, as on a kernel without pidfd_open (tests).
void spawn_force_polling(bool polling);
// Shuts children in with Landlock rules only, as where bubblewrap is missing (tests).
void spawn_without_read_only_view(bool without);
// True when a shut-in child runs in the read-only view; tried once a process, by a probe
// or by the first shut-in run.
bool read_only_view_usable();
// Builds the view with another program ("" bubblewrap again) and forgets what was learnt
// of the view (tests).
void spawn_use_read_only_view_program(const std::string& program);
