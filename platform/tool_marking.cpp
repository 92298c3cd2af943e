#include "platform/tool_marking.hpp"

#include <dirent.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>
#include <vector>

namespace {

constexpr int STOP_POLL_MS = 10;

// The pid a /proc entry names, or 0 when it names none.
pid_t pid_of_entry(const char* name) {
  pid_t pid = 0;
  for (const char* c = name; *c; ++c) {
    if (*c < '0' || *c > '9' || pid > 100000000) return 0;
    pid = pid * 10 + (*c - '0');
  }
  return pid;
}

std::string read_proc_file(pid_t pid, const char* what) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + what, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The parent from /proc/PID/stat; the command name in parentheses may hold any byte.
pid_t parent_of(pid_t pid) {
  std::string stat = read_proc_file(pid, "stat");
  size_t close = stat.rfind(')');
  if (close == std::string::npos || close + 4 >= stat.size()) return 0;
  return static_cast<pid_t>(std::atol(stat.c_str() + close + 4));
}

std::set<pid_t> self_and_ancestors() {
  std::set<pid_t> chain;
  for (pid_t pid = getpid(); pid > 0 && chain.insert(pid).second;) pid = parent_of(pid);
  return chain;
}

// The process was started with the entry among its environment's NUL-ended strings. A
// zombie's environment reads empty.
bool carries_mark(pid_t pid, const std::string& entry) {
  std::string env = read_proc_file(pid, "environ");
  for (size_t at = 0; at < env.size();) {
    size_t end = env.find('\0', at);
    if (end == std::string::npos) end = env.size();
    if (env.compare(at, end - at, entry) == 0) return true;
    at = end + 1;
  }
  return false;
}

std::vector<pid_t> marked_processes(const std::string& entry, const std::set<pid_t>& spared) {
  std::vector<pid_t> found;
  DIR* proc = opendir("/proc");
  if (!proc) return found;
  while (dirent* item = readdir(proc)) {
    pid_t pid = pid_of_entry(item->d_name);
    if (pid > 0 && !spared.count(pid) && carries_mark(pid, entry)) found.push_back(pid);
  }
  closedir(proc);
  return found;
}

// Two boards whose work directories are both "WORK" must not share a mark.
std::string absolute(const std::string& value) {
  if (!value.empty() && value[0] == '/') return value;
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd)) return value;
  return std::string(cwd) + "/" + value;
}

}  // namespace

void mark_started_tools(const std::string& value) {
  setenv(TOOL_MARK_NAME, absolute(value).c_str(), 1);
}

int stop_marked_tools(const std::string& value, int wait_ms) {
  std::string entry = std::string(TOOL_MARK_NAME) + "=" + absolute(value);
  std::set<pid_t> spared = self_and_ancestors();
  std::set<pid_t> stopped;
  // The real clock: a test's instant clock must not cut the wait short.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
  for (;;) {
    std::vector<pid_t> alive = marked_processes(entry, spared);
    if (alive.empty()) return static_cast<int>(stopped.size());
    if (std::chrono::steady_clock::now() > deadline) return -1;
    // A process forked between the scan and the kill is found by the next scan.
    for (pid_t pid : alive) {
      kill(pid, SIGKILL);
      stopped.insert(pid);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(STOP_POLL_MS));
  }
}
