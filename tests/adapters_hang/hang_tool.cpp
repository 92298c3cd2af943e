// A tool that never ends by itself, for the adapters' time limit and interrupt tests. It
// writes its process id to the file named by $HANG_TOOL_PID_FILE, when that is set.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main() {
  if (const char* pid_file = std::getenv("HANG_TOOL_PID_FILE")) {
    if (FILE* out = std::fopen(pid_file, "w")) {
      std::fprintf(out, "%d\n", static_cast<int>(getpid()));
      std::fclose(out);
    }
  }
  for (;;) pause();
}
