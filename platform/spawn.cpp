#include "platform/spawn.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string_view>
#include <thread>

#include "platform/read_only_view.hpp"
#include "platform/write_confinement.hpp"

extern char** environ;

namespace {

constexpr long long NO_TIME = LLONG_MAX;  // no deadline; as a timeout: wait without end
constexpr long long NS_PER_MS = 1'000'000;
constexpr long long FIRST_POLL_STEP_NS = 200'000;
constexpr long long LAST_POLL_STEP_NS = 5 * NS_PER_MS;
// A slow watch is called less often: its calls take at most a fifth of the time.
constexpr long long WATCH_IDLE_FACTOR = 4;

bool force_polling = false;
bool without_view = false;
// Whether bubblewrap builds its view here is learnt once a process: from a probe, or from
// the first shut-in run itself, whose failure to build the view can be undone.
enum class ViewState { UNTRIED, BUILDS, REFUSED };
ViewState view_state = ViewState::UNTRIED;
std::string view_program = READ_ONLY_VIEW_PROGRAM;
// bubblewrap's own exit status when it could not build the view (or take its options).
constexpr int VIEW_FAILED_STATUS = 1;
constexpr unsigned NULL_DEVICE_MAJOR = 1;
constexpr unsigned NULL_DEVICE_MINOR = 3;
constexpr int FIRST_UNINHERITED_FD = 3;
const char* const VIEW_PROBE = "/bin/true";

struct Child {
  pid_t pid = 0;
  int pidfd = -1;  // -1: the exit is found by polling
  bool own_group = false;
  bool under_view = false;  // bubblewrap's exit stands for the child's
};

long long now_ns() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

std::vector<char*> argument_vector(const SpawnOptions& options, std::vector<std::string>& words) {
  words = options.argv;
  if (words.empty()) words.push_back(options.program);
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  return argv;
}

// Ours, with the options' entries in place of any of the same name.
std::vector<char*> environment_vector(const SpawnOptions& options, std::vector<std::string>& entries) {
  entries = options.environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string_view ours(*entry);
    size_t equals = ours.find('=');
    std::string_view name = ours.substr(0, equals + 1);  // with its '='
    bool replaced = equals != std::string_view::npos &&
                    std::any_of(options.environment.begin(), options.environment.end(),
                                [&](const std::string& given) { return given.starts_with(name); });
    if (!replaced) entries.emplace_back(ours);
  }
  std::vector<char*> envp;
  for (std::string& entry : entries) envp.push_back(entry.data());
  envp.push_back(nullptr);
  return envp;
}

// The child starts with every signal at its default and none blocked, whatever we catch,
// ignore or block; in a process group of its own when asked.
void prepare_attributes(posix_spawnattr_t& attributes, bool own_group, bool own_session) {
  posix_spawnattr_init(&attributes);
  sigset_t defaults, empty;
  sigfillset(&defaults);
  sigemptyset(&empty);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &empty);
  short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
  if (own_session) {
    flags |= POSIX_SPAWN_SETSID;
  } else if (own_group) {
    flags |= POSIX_SPAWN_SETPGROUP;
    posix_spawnattr_setpgroup(&attributes, 0);
  }
  posix_spawnattr_setflags(&attributes, flags);
}

void redirect(posix_spawn_file_actions_t& actions, int stream, const SpawnStream& to) {
  if (!to.file.empty()) {
    posix_spawn_file_actions_addopen(&actions, stream, to.file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  } else if (to.fd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, to.fd, stream);
  }
}

// A standard stream of ours the child would inherit that is a terminal, by its path.
struct TerminalStream {
  int fd;
  std::string path;
};
using TerminalStreams = std::vector<TerminalStream>;

bool inherits(const SpawnOptions& options, int fd) {
  if (fd == STDIN_FILENO) return options.stdin_file.empty() && !options.stdin_null;
  const SpawnStream& stream = fd == STDOUT_FILENO ? options.out : options.err;
  return stream.file.empty() && stream.fd < 0;
}

// Through an inherited terminal a shut-in child could push keys into its input (TIOCSTI,
// for instance when run as root); opened anew under its rules, the terminal takes the
// child's output but no ioctl.
TerminalStreams inherited_terminals(const SpawnOptions& options) {
  TerminalStreams terminals;
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    char path[PATH_MAX];
    if (inherits(options, fd) && isatty(fd) && ttyname_r(fd, path, sizeof path) == 0) terminals.push_back({fd, path});
  }
  return terminals;
}

void prepare_actions(posix_spawn_file_actions_t& actions, const SpawnOptions& options, const TerminalStreams& terminals) {
  posix_spawn_file_actions_init(&actions);
  if (!options.stdin_file.empty()) {
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, options.stdin_file.c_str(), O_RDONLY, 0);
  } else if (options.stdin_null) {
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  }
  redirect(actions, STDOUT_FILENO, options.out);
  redirect(actions, STDERR_FILENO, options.err);
  for (const TerminalStream& terminal : terminals) {
    int flags = (terminal.fd == STDIN_FILENO ? O_RDONLY : O_WRONLY) | O_NOCTTY;
    posix_spawn_file_actions_addopen(&actions, terminal.fd, terminal.path.c_str(), flags, 0);
  }
  if (!options.dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.dir.c_str());
  // Last, after the redirections have been duplicated onto 0-2 from wherever they were.
  posix_spawn_file_actions_addclosefrom_np(&actions, FIRST_UNINHERITED_FD);
}

// The file size limit is ours while the child is created, so that the child inherits it.
int start_child(pid_t& pid, const SpawnOptions& options, char* const argv[], char* const envp[],
                const TerminalStreams& terminals = {}) {
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_t actions;
  prepare_attributes(attributes, options.own_process_group, options.own_session);
  prepare_actions(actions, options, terminals);
  rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  if (options.file_size_limit > 0) {
    rlimit lowered = saved;
    rlim_t wanted = static_cast<rlim_t>(options.file_size_limit) + 1;
    if (saved.rlim_max == RLIM_INFINITY || wanted < saved.rlim_max) lowered.rlim_cur = wanted;
    setrlimit(RLIMIT_FSIZE, &lowered);
  }
  int result = posix_spawn(&pid, options.program.c_str(), &actions, &attributes, argv, envp);
  if (options.file_size_limit > 0) setrlimit(RLIMIT_FSIZE, &saved);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return result;
}

// In a forked child until its exec: only async-signal-safe calls. False on a failure,
// with errno set.
bool open_onto(int stream, const char* path, int flags) {
  int fd = open(path, flags | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = dup2(fd, stream) == stream;
  close(fd);
  return ok;
}

bool redirect_forked(int stream, const SpawnStream& to) {
  if (!to.file.empty()) return open_onto(stream, to.file.c_str(), O_WRONLY | O_CREAT | O_TRUNC);
  return to.fd < 0 || dup2(to.fd, stream) == stream;
}

// The forked child's part of what start_child asks of posix_spawn, then the death signal;
// every descriptor from 3 up ends at the exec, the error pipe's write end included.
bool prepare_forked(const SpawnOptions& options, pid_t parent) {
  struct sigaction by_default = {};
  by_default.sa_handler = SIG_DFL;
  for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, &by_default, nullptr);  // some refuse: fine
  if (options.own_session ? setsid() < 0 : options.own_process_group && setpgid(0, 0) != 0) return false;
  if (prctl(PR_SET_PDEATHSIG, options.parent_death_signal) != 0) return false;
  if (getppid() != parent) return false;  // we died before the signal was asked for
  if (!options.stdin_file.empty() && !open_onto(STDIN_FILENO, options.stdin_file.c_str(), O_RDONLY)) return false;
  if (options.stdin_file.empty() && options.stdin_null && !open_onto(STDIN_FILENO, "/dev/null", O_RDONLY)) return false;
  if (!redirect_forked(STDOUT_FILENO, options.out) || !redirect_forked(STDERR_FILENO, options.err)) return false;
  if (!options.dir.empty() && chdir(options.dir.c_str()) != 0) return false;
  if (options.file_size_limit > 0) {
    rlimit limit;
    getrlimit(RLIMIT_FSIZE, &limit);
    rlim_t wanted = static_cast<rlim_t>(options.file_size_limit) + 1;
    if (limit.rlim_max == RLIM_INFINITY || wanted < limit.rlim_max) limit.rlim_cur = wanted;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  return close_range(FIRST_UNINHERITED_FD, ~0U, CLOSE_RANGE_CLOEXEC) == 0;
}

// The child reports a failure before or in its exec through a close-on-exec pipe: an
// empty read means it runs the program. Signals stay blocked across the fork, so that
// none reaches the child before its handlers are back at their defaults. vfork, as
// posix_spawn does, because a copy of our page tables costs more than the program's own
// start: the child shares our memory until its exec, so it only makes system calls on its
// own stack (its handlers, mask, limits and descriptors are its own) and ends by _exit.
int start_forked_child(pid_t& pid, const SpawnOptions& options, char* const argv[], char* const envp[]) {
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return errno;
  sigset_t all, saved;
  sigfillset(&all);
  sigprocmask(SIG_SETMASK, &all, &saved);
  pid_t parent = getpid();
  pid = vfork();
  if (pid == 0) {
    close(report[0]);
    sigset_t none;
    sigemptyset(&none);
    if (prepare_forked(options, parent) && sigprocmask(SIG_SETMASK, &none, nullptr) == 0) {
      execve(options.program.c_str(), argv, envp);
    }
    int failure = errno;
    ssize_t ignored = write(report[1], &failure, sizeof failure);
    (void)ignored;
    _exit(127);
  }
  int fork_error = errno;
  sigprocmask(SIG_SETMASK, &saved, nullptr);
  close(report[1]);
  if (pid < 0) {
    close(report[0]);
    return fork_error;
  }
  int failure = 0;
  ssize_t got;
  while ((got = read(report[0], &failure, sizeof failure)) < 0 && errno == EINTR) {
  }
  close(report[0]);
  if (got <= 0) return 0;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return failure != 0 ? failure : ECHILD;
}

// The rules are put on a thread of ours that only starts the child, which inherits them;
// the rest of this process stays free to write where it must.
int start_confined_child(pid_t& pid, const SpawnOptions& options, char* const argv[], char* const envp[]) {
  TerminalStreams terminals = options.shut_in ? inherited_terminals(options) : TerminalStreams{};
  std::vector<std::string> terminal_paths;
  for (const TerminalStream& terminal : terminals) terminal_paths.push_back(terminal.path);
  int rules = options.shut_in ? make_shut_in_rules(options.confine_writes_to, terminal_paths)
                              : make_write_rules(options.confine_writes_to);
  if (rules < 0) return -1;
  int result = -1;
  std::thread starter([&] {
    if (confine_this_thread(rules)) result = start_child(pid, options, argv, envp, terminals);
  });
  starter.join();
  close(rules);
  return result;
}

int open_pidfd(pid_t pid) {
  if (force_polling) return -1;
  return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}

// True once the child has ended; it stays unreaped (see ended_within).
bool has_ended(pid_t pid) {
  siginfo_t info = {};
  if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return errno != EINTR;
  return info.si_pid == pid;
}

bool polled_end(pid_t pid, long long timeout_ns) {
  long long until = timeout_ns == NO_TIME ? NO_TIME : now_ns() + timeout_ns;
  long long step = FIRST_POLL_STEP_NS;
  for (;;) {
    if (has_ended(pid)) return true;
    long long left = until == NO_TIME ? step : until - now_ns();
    if (left <= 0) return false;
    long long pause_ns = std::min(step, left);
    timespec pause = {static_cast<time_t>(pause_ns / 1'000'000'000), static_cast<long>(pause_ns % 1'000'000'000)};
    if (nanosleep(&pause, nullptr) != 0) return has_ended(pid);  // a signal: let the caller look
    step = std::min(step * 2, LAST_POLL_STEP_NS);
  }
}

// True once the child has ended, waiting at most timeout_ns (NO_TIME: without end); false
// also when a signal woke us. The child is left unreaped, so that its process id, and with
// it its process group, cannot pass to another process while we may still signal them.
bool ended_within(const Child& child, long long timeout_ns) {
  if (child.pidfd < 0) return polled_end(child.pid, timeout_ns);
  int timeout_ms = -1;
  if (timeout_ns != NO_TIME) {
    timeout_ms = static_cast<int>(std::min<long long>((std::max(timeout_ns, 0LL) + NS_PER_MS - 1) / NS_PER_MS, INT_MAX));
  }
  pollfd entry = {child.pidfd, POLLIN, 0};
  int ready = poll(&entry, 1, timeout_ms);
  if (ready < 0 && errno != EINTR) return has_ended(child.pid);
  return ready > 0;
}

bool reap(pid_t pid, int& status) {
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

void close_child(Child& child) {
  if (child.pidfd >= 0) close(child.pidfd);
  child.pidfd = -1;
}

// The child has ended: what it left running in its group goes too, then it is reaped.
SpawnResult ended_result(Child& child) {
  if (child.own_group) kill(-child.pid, SIGKILL);
  close_child(child);
  int status = 0;
  if (!reap(child.pid, status)) return {SpawnEnd::FAILED, 0};
  if (WIFEXITED(status) && child.under_view && WEXITSTATUS(status) > READ_ONLY_VIEW_SIGNAL_BASE &&
      WEXITSTATUS(status) < READ_ONLY_VIEW_SIGNAL_BASE + NSIG) {
    return {SpawnEnd::SIGNALLED, WEXITSTATUS(status) - READ_ONLY_VIEW_SIGNAL_BASE};
  }
  if (WIFEXITED(status)) return {SpawnEnd::EXITED, WEXITSTATUS(status)};
  if (WIFSIGNALED(status)) return {SpawnEnd::SIGNALLED, WTERMSIG(status)};
  return {SpawnEnd::FAILED, 0};
}

// Stops the child (its whole group when it leads one): SIGTERM first when it gets a grace
// time, then SIGKILL in any case, since what it started may ignore SIGTERM.
SpawnResult stopped(Child& child, SpawnEnd end, long long grace_ns) {
  pid_t target = child.own_group ? -child.pid : child.pid;
  if (grace_ns > 0) {
    kill(target, SIGTERM);
    long long until = now_ns() + grace_ns;
    while (!ended_within(child, until - now_ns()) && now_ns() < until) {
    }
  }
  kill(target, SIGKILL);
  close_child(child);
  int status = 0;
  reap(child.pid, status);
  return {end, 0};
}

bool has_timers(const SpawnOptions& options) {
  return options.time_limit_ms > 0 || options.watch || options.stop_requested;
}

SpawnResult wait_with_timers(const SpawnOptions& options, Child& child) {
  long long start = now_ns();
  long long interval = std::max(options.watch_interval_ms, 1) * NS_PER_MS;
  long long deadline = options.time_limit_ms > 0 ? start + options.time_limit_ms * NS_PER_MS : NO_TIME;
  long long next_watch = options.watch ? start + interval : NO_TIME;
  for (;;) {
    long long now = now_ns();
    long long wake = std::min(deadline, next_watch);
    if (options.stop_requested) wake = std::min(wake, now + SPAWN_STOP_CHECK_MS * NS_PER_MS);
    if (ended_within(child, wake == NO_TIME ? NO_TIME : wake - now)) return ended_result(child);
    if (options.stop_requested && options.stop_requested()) {
      return stopped(child, SpawnEnd::CANCELLED, static_cast<long long>(std::max(options.stop_grace_ms, 0)) * NS_PER_MS);
    }
    now = now_ns();
    if (deadline != NO_TIME && now >= deadline) return stopped(child, SpawnEnd::TIMED_OUT, SPAWN_TERM_GRACE_MS * NS_PER_MS);
    if (next_watch != NO_TIME && now >= next_watch) {
      if (options.watch()) return stopped(child, SpawnEnd::WATCHED, 0);
      long long after = now_ns();
      next_watch = after + std::max(interval, (after - now) * WATCH_IDLE_FACTOR);
    }
  }
}

// Whether bubblewrap builds its view here (user namespaces may be refused): one quiet run.
bool view_builds() {
  SpawnOptions probe;
  probe.program = view_program;
  probe.argv = read_only_view_words("", "", VIEW_PROBE, {VIEW_PROBE});
  probe.stdin_null = true;
  probe.out.file = "/dev/null";
  probe.err.file = "/dev/null";
  std::vector<std::string> words;
  std::vector<char*> argv = argument_vector(probe, words);
  pid_t pid = 0;
  int status = 0;
  if (start_child(pid, probe, argv.data(), environ) != 0 || !reap(pid, status)) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The options as run in the read-only view: bubblewrap in the child's place.
SpawnOptions in_view(const SpawnOptions& options) {
  SpawnOptions viewed = options;
  std::vector<std::string> argv = options.argv.empty() ? std::vector<std::string>{options.program} : options.argv;
  viewed.program = view_program;
  viewed.argv = read_only_view_words(options.confine_writes_to, options.dir, options.program, argv);
  viewed.confine_writes_to.clear();
  viewed.shut_in = false;
  return viewed;
}

bool needs_rules(const SpawnOptions& options) {
  return !options.confine_writes_to.empty() || (options.shut_in && write_confinement_available());
}

int start(Child& child, const SpawnOptions& options) {
  std::vector<std::string> words;
  std::vector<char*> argv = argument_vector(options, words);
  std::vector<std::string> entries;
  std::vector<char*> envp = environment_vector(options, entries);
  if (needs_rules(options)) return start_confined_child(child.pid, options, argv.data(), envp.data());
  if (options.parent_death_signal != 0) return start_forked_child(child.pid, options, argv.data(), envp.data());
  return start_child(child.pid, options, argv.data(), envp.data());
}

}  // namespace

bool read_only_view_usable() {
  if (view_state == ViewState::UNTRIED) {
    view_state = access(view_program.c_str(), X_OK) == 0 && view_builds() ? ViewState::BUILDS : ViewState::REFUSED;
  }
  return view_state == ViewState::BUILDS && !without_view;
}

void spawn_without_read_only_view(bool without) { without_view = without; }

void spawn_use_read_only_view_program(const std::string& program) {
  view_program = program.empty() ? READ_ONLY_VIEW_PROGRAM : program;
  view_state = ViewState::UNTRIED;
}

namespace {

// Where the error stream's file stood before a run, so that bubblewrap's complaint from a
// refused view can be taken back out (it writes nothing else, and never to the output).
struct StreamMark {
  int fd = -1;
  off_t size = 0;
};

// True when the stream can be put back: a file opened anew for each run, the null device,
// or a regular file (ours, or our own standard error that the child inherits), marked at
// its end.
bool mark_stream(const SpawnStream& stream, StreamMark& mark) {
  if (!stream.file.empty()) return true;
  int fd = stream.fd >= 0 ? stream.fd : STDERR_FILENO;
  struct stat status = {};
  if (fstat(fd, &status) != 0) return false;
  if (S_ISCHR(status.st_mode) && status.st_rdev == makedev(NULL_DEVICE_MAJOR, NULL_DEVICE_MINOR)) return true;
  if (!S_ISREG(status.st_mode)) return false;
  mark = {fd, status.st_size};
  return true;
}

void undo_stream(const StreamMark& mark) {
  if (mark.fd < 0) return;
  if (ftruncate(mark.fd, mark.size) == 0) lseek(mark.fd, mark.size, SEEK_SET);
}

SpawnResult run_child(Child& child, const SpawnOptions& options) {
  // bubblewrap would start and fail in the program's place, as though the program had.
  if (child.under_view && access(options.program.c_str(), X_OK) != 0) return {SpawnEnd::FAILED, 0};
  int started = child.under_view ? start(child, in_view(options)) : start(child, options);
  if (started != 0) return {SpawnEnd::FAILED, 0};
  if (options.meanwhile && !options.meanwhile()) return stopped(child, SpawnEnd::WITHDRAWN, 0);
  if (!has_timers(options)) {
    // Nothing to do meanwhile: block until the end (unreaped, for the group's sake).
    siginfo_t info = {};
    while (child.own_group && waitid(P_PID, static_cast<id_t>(child.pid), &info, WEXITED | WNOWAIT) != 0 &&
           errno == EINTR) {
    }
    return ended_result(child);
  }
  child.pidfd = open_pidfd(child.pid);
  return wait_with_timers(options, child);
}

// The first shut-in run of a process goes into the view untried, which saves a probe's
// bubblewrap start. Any end but bubblewrap's failure status shows the view built; that
// status is the program's own unless a probe now fails, in which case the program never
// ran: its streams are put back and it runs again under the Landlock rules alone, without
// the work done meanwhile, which is done.
SpawnResult run_first_in_view(Child& child, const SpawnOptions& options, const StreamMark& err) {
  SpawnResult result = run_child(child, options);
  bool refused_status = result.end == SpawnEnd::EXITED && result.code == VIEW_FAILED_STATUS;
  if (!refused_status) {
    if (result.end == SpawnEnd::EXITED || result.end == SpawnEnd::SIGNALLED) view_state = ViewState::BUILDS;
    return result;
  }
  if (view_builds()) {
    view_state = ViewState::BUILDS;
    return result;
  }
  view_state = ViewState::REFUSED;
  undo_stream(err);
  SpawnOptions again = options;
  again.meanwhile = nullptr;
  Child plain;
  plain.own_group = child.own_group;
  return run_child(plain, again);
}

}  // namespace

SpawnResult spawn_and_wait(const SpawnOptions& options) {
  Child child;
  child.own_group = options.own_process_group || options.own_session;
  // The forked start runs no bubblewrap and puts no rules on a thread of its own.
  bool confined = options.shut_in || !options.confine_writes_to.empty();
  if (options.parent_death_signal != 0 && confined) return {SpawnEnd::FAILED, 0};
  bool view_wanted = options.shut_in && !without_view && view_state != ViewState::REFUSED;
  StreamMark err;
  if (view_wanted && view_state == ViewState::UNTRIED && access(view_program.c_str(), X_OK) == 0 && mark_stream(options.err, err)) {
    child.under_view = true;
    return run_first_in_view(child, options, err);
  }
  child.under_view = view_wanted && read_only_view_usable();
  return run_child(child, options);
}

void spawn_force_polling(bool polling) { force_polling = polling; }
