#pragma once
// Running a Debian tool: by absolute path with posix_spawn, never through a shell, with
// standard input from /dev/null (or a file), a time limit, and an optional watch that stops it.
#include <functional>
#include <string>
#include <vector>

struct ToolCall {
  std::string program;             // absolute path of the tool
  std::vector<std::string> args;   // after the program name
  std::string dir;                 // the tool's working directory; "" keeps ours
  long long file_size_limit = 0;   // largest file the tool may write; 0 for no limit
  std::string output_file;         // the tool's standard output goes there; "" keeps ours
  std::string input_file;          // the tool's standard input; "" is /dev/null
};

// A call of the program with the arguments, in the directory ("" keeps ours).
ToolCall make_tool_call(const std::string& program, std::vector<std::string> args, const std::string& dir = "");

enum RunEnd {
  RUN_EXITED,       // code is the exit code
  RUN_SIGNALLED,    // code is the signal
  RUN_TIMED_OUT,    // killed after the time limit
  RUN_OVER_LIMIT,   // killed by the watch, or by the file size limit
  RUN_INTERRUPTED,  // the adapter itself was interrupted; the tool was killed
  RUN_NOT_STARTED,
};

struct ToolRun {
  RunEnd end = RUN_NOT_STARTED;
  int code = 0;
};

// Called while the tool runs; returning true kills it as over a limit.
using RunWatch = std::function<bool()>;

// Catches the termination signals, so that an interrupted adapter can clean up; done once.
void install_interrupt_handlers();
// True once a termination signal has arrived.
bool interrupted();
// Runs the tool and waits for it, at most adapter_settings.time_limit seconds.
ToolRun run_host_tool(const ToolCall& call, const RunWatch& watch = {});
