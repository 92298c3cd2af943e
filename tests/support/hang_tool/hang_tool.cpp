// A tool that never ends by itself, for the adapters' time limit and interrupt tests. It
// writes its process id to the file named by $HANG_TOOL_PID_FILE, when that is set.
// With $HANG_TOOL_GRANDCHILD set to a path P, it first starts a process of its own that
// ignores SIGTERM, writes its id to P.pid, and writes P.marker two seconds later: a
// process left behind by a stopped tool shows itself. With $HANG_TOOL_EXITS set, the tool
// itself then ends at once with 0, leaving that process running.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void write_pid(const std::string& path) {
  if (FILE* out = std::fopen(path.c_str(), "w")) {
    std::fprintf(out, "%d\n", static_cast<int>(getpid()));
    std::fclose(out);
  }
}

// Returns once the other process has written its id.
void start_grandchild(const std::string& path) {
  int ready[2];
  if (pipe(ready) != 0) return;
  if (fork() != 0) {
    close(ready[1]);
    char byte;
    while (read(ready[0], &byte, 1) > 0) {
    }
    close(ready[0]);
    return;
  }
  close(ready[0]);
  signal(SIGTERM, SIG_IGN);
  write_pid(path + ".pid");
  close(ready[1]);
  sleep(2);
  if (FILE* out = std::fopen((path + ".marker").c_str(), "w")) std::fclose(out);
  _exit(0);
}

}  // namespace

int main() {
  if (const char* grandchild = std::getenv("HANG_TOOL_GRANDCHILD")) start_grandchild(grandchild);
  if (const char* pid_file = std::getenv("HANG_TOOL_PID_FILE")) write_pid(pid_file);
  if (std::getenv("HANG_TOOL_EXITS") != nullptr) return 0;
  for (;;) pause();
}
