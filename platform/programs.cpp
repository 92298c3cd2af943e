#include "platform/programs.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/ascii_case.hpp"
#include "platform/dos_path.hpp"
#include "platform/fresh_file.hpp"
#include "platform/screen.hpp"
#include "platform/spawn.hpp"

namespace {

constexpr int NO_FD = -1;

int saved_stdout = NO_FD;  // set by console_save: the original standard output
int saved_stderr = NO_FD;  // set by console_save: the original standard error

bool is_executable_file(const std::string& host) {
  struct stat info;
  return stat(host.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(host.c_str(), X_OK) == 0;
}

bool has_extension(const std::string& dos_path, const char* extension) {
  std::string name = lower_ascii(dos_name_part(dos_path));
  size_t length = std::strlen(extension);
  return name.size() > length && name.compare(name.size() - length, length, extension) == 0;
}

// The DOS names program_run tries for a path, in order.
std::vector<std::string> candidate_names(const std::string& path) {
  if (dos_name_part(path).find('.') == std::string::npos) {
    // The bare name last: programs built on the host carry no extension.
    return {path + ".com", path + ".exe", path};
  }
  if (has_extension(path, ".exe") || has_extension(path, ".com")) return {path, path.substr(0, path.size() - 4)};
  return {path};
}

std::string command_tail(const std::vector<std::string>& args) {
  std::string tail;
  for (size_t i = 0; i < args.size(); ++i) tail += (i ? " " : "") + args[i];
  return tail;
}

// What a DOS C program finds in argv: the path, then the tail's blank-separated words.
std::vector<std::string> child_words(const std::string& path, const std::string& tail) {
  std::vector<std::string> words = {path};
  std::string word;
  for (char ch : tail + ' ') {
    if (ch != ' ' && ch != '\t') {
      word += ch;
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  return words;
}

int decode_status(const SpawnResult& result) {
  if (result.end == SpawnEnd::EXITED) return result.code;
  if (result.end == SpawnEnd::SIGNALLED && result.code == SIGINT) return RUN_ENDED_BY_CTRL_C;
  if (result.end == SpawnEnd::SIGNALLED) return RUN_ENDED_BY_CRITICAL;
  return RUN_NOT_STARTED;
}

// Signals of the board that velmoro lets pass while a program of its runs: the program is
// in a process group of its own, so the terminal's Ctrl-C and Ctrl-\ never reach it, and
// we wait on as before.
constexpr int PASSED_OVER_SIGNALS[] = {SIGINT, SIGQUIT};
// Signals that end velmoro: the program is stopped first, so that it never outlives us.
constexpr int ENDING_SIGNALS[] = {SIGTERM, SIGHUP};
constexpr int SIGNAL_SLOTS = 2;
// An adapter stopped by SIGTERM stops its own tool and removes what it unpacked first.
constexpr int CHILD_STOP_GRACE_MS = 3000;

volatile sig_atomic_t ending_signal = 0;
bool g_interrupt_ends = false;  // set by program_run_set_interrupt_ends

void note_ending_signal(int sig) { ending_signal = sig; }

bool ending_requested() { return ending_signal != 0; }

struct SavedActions {
  struct sigaction passed_over[SIGNAL_SLOTS];
  struct sigaction ending[SIGNAL_SLOTS];
};

void take_signals_for_the_run(SavedActions& saved) {
  struct sigaction ignore = {}, note = {};
  ignore.sa_handler = SIG_IGN;
  note.sa_handler = note_ending_signal;
  sigemptyset(&note.sa_mask);
  ending_signal = 0;
  for (int i = 0; i < SIGNAL_SLOTS; ++i) {
    sigaction(PASSED_OVER_SIGNALS[i], g_interrupt_ends ? nullptr : &ignore, &saved.passed_over[i]);
    if (g_interrupt_ends && saved.passed_over[i].sa_handler != SIG_IGN) sigaction(PASSED_OVER_SIGNALS[i], &note, nullptr);
    sigaction(ENDING_SIGNALS[i], nullptr, &saved.ending[i]);
    // One ignored by whoever started us (nohup) stays ignored.
    if (saved.ending[i].sa_handler != SIG_IGN) sigaction(ENDING_SIGNALS[i], &note, nullptr);
  }
}

void give_signals_back(const SavedActions& saved) {
  for (int i = 0; i < SIGNAL_SLOTS; ++i) {
    sigaction(PASSED_OVER_SIGNALS[i], &saved.passed_over[i], nullptr);
    sigaction(ENDING_SIGNALS[i], &saved.ending[i], nullptr);
  }
}

// Ends by the signal that came while the program ran, as it would have ended us then: our
// own handler first (it leaves the terminal usable), the default if that one returns.
void end_by(int sig) {
  raise(sig);
  signal(sig, SIG_DFL);
  raise(sig);
}

int start_and_wait(const std::string& host, std::vector<std::string> words) {
  SpawnOptions options;
  options.program = host;
  options.argv = std::move(words);
  // The program keeps the terminal for its output; none of ours reads the keyboard.
  options.own_process_group = true;
  // Killed though we are, it is told to stop: an adapter takes its tool with it.
  options.parent_death_signal = SIGTERM;
  options.stop_requested = ending_requested;
  options.stop_grace_ms = CHILD_STOP_GRACE_MS;
  SavedActions saved;
  take_signals_for_the_run(saved);
  int result = decode_status(spawn_and_wait(options));
  give_signals_back(saved);
  if (ending_signal != 0) end_by(ending_signal);
  return result;
}

int save_descriptor(int fd) { return fcntl(fd, F_DUPFD_CLOEXEC, 3); }

// DOS device names a program may reopen a standard stream on.
bool is_device(const std::string& dos_path, const char* device) {
  return upper_ascii(dos_name_part(dos_path)) == device;
}

// What O_TRUNC would do to the opened file, but only where there is something to cut: the
// junk files are nearly always empty already, and a truncation of an empty file still
// costs the file system a journalled change for every redirected stage.
bool emptied(int fd) {
  struct stat info;
  if (fstat(fd, &info) != 0) return false;
  return !S_ISREG(info.st_mode) || info.st_size == 0 || ftruncate(fd, 0) == 0;
}

// Reopens a standard stream on a file; on failure the stream stays as it was.
bool reopen_stream(FILE* stream, const std::string& dos_path, const char* mode) {
  std::string host = is_device(dos_path, "NUL") ? "/dev/null" : host_path(dos_path);
  bool append = std::strchr(mode, 'a') != nullptr;
  if (!append) discard_old_contents(host);
  console_save();
  std::fflush(stream);
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : 0);
  int fd = open(host.c_str(), flags, 0666);
  if (fd < 0) return false;
  bool ok = append || emptied(fd);
  ok = ok && dup2(fd, fileno(stream)) == fileno(stream);
  close(fd);
  std::clearerr(stream);
  return ok;
}

bool restore_stream(FILE* stream, int saved, int fd) {
  console_save();
  std::fflush(stream);
  bool ok = saved != NO_FD && dup2(saved, fd) == fd;
  std::clearerr(stream);
  return ok;
}

}  // namespace

void program_run_set_interrupt_ends(bool ends) { g_interrupt_ends = ends; }

bool command_tail_fits(const std::vector<std::string>& args) {
  return command_tail(args).size() <= static_cast<size_t>(COMMAND_TAIL_MAX);
}

std::string program_resolve(const std::string& path) {
  for (const auto& name : candidate_names(path)) {
    std::string host = host_path(name);
    if (is_executable_file(host)) return host;
  }
  return "";
}

int program_run(const std::string& path, const std::vector<std::string>& args) {
  if (!command_tail_fits(args)) return RUN_NOT_STARTED;
  std::string tail = command_tail(args);
  std::string host = program_resolve(path);
  if (host.empty()) return RUN_NOT_STARTED;
  std::fflush(nullptr);
  screen_flush();
  return start_and_wait(host, child_words(path, tail));
}

void console_save() {
  if (saved_stdout == NO_FD) saved_stdout = save_descriptor(STDOUT_FILENO);
  if (saved_stderr == NO_FD) saved_stderr = save_descriptor(STDERR_FILENO);
}

bool stdout_reopen(const std::string& dos_path, const char* mode) {
  if (is_device(dos_path, "CON")) return stdout_restore();
  return reopen_stream(stdout, dos_path, mode);
}

bool stderr_reopen(const std::string& dos_path, const char* mode) {
  if (is_device(dos_path, "CON")) return stderr_restore();
  return reopen_stream(stderr, dos_path, mode);
}

bool stdout_restore() { return restore_stream(stdout, saved_stdout, STDOUT_FILENO); }

bool stderr_restore() { return restore_stream(stderr, saved_stderr, STDERR_FILENO); }

void console_write(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}
