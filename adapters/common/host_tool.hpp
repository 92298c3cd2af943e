#pragma once
// Running a Debian tool: by absolute path, never through a shell, with standard input from
// /dev/null (or a file) and no descriptor of ours beyond standard output and error, in a
// session of its own without a terminal, whose process group is stopped whole at the time
// limit (and when the tool ends: nothing it started outlives it), and an optional watch
// that stops it.
#include <functional>
#include <string>
#include <vector>

namespace adapters {

struct ToolCall {
  std::string program;             // absolute path of the tool
  std::vector<std::string> args;   // after the program name
  std::string dir;                 // the tool's working directory; "" keeps ours
  long long file_size_limit = 0;   // largest file the tool may write; 0 for no limit
  std::string output_file;         // the tool's standard output goes there; "" keeps ours
  int output_fd = -1;              // or onto this descriptor of ours
  int error_fd = -1;               // the tool's standard error onto this descriptor; -1 keeps ours
  std::string input_file;          // the tool's standard input; "" is /dev/null
  std::vector<std::string> environment;  // "NAME=value" in place of ours of the same name
  std::string confine_writes_to;   // the tool may write only below this directory; "" anywhere
  // The tool reads a hostile archive: shut in as far as the system allows (see spawn.hpp),
  // writing only below confine_writes_to, or nowhere but /dev/null when that is "".
  bool shut_in = false;
};

// A call of the program with the arguments, in the directory ("" keeps ours).
ToolCall make_tool_call(const std::string& program, std::vector<std::string> args, const std::string& dir = "");

enum class ToolEnd {
  EXITED,       // code is the exit code
  SIGNALLED,    // code is the signal
  TIMED_OUT,    // stopped after the time limit
  OVER_LIMIT,   // killed by the watch, or by the file size limit
  INTERRUPTED,  // the adapter itself was interrupted; the tool was killed
  WITHDRAWN,    // the work done meanwhile called the run off; the tool was killed
  NOT_STARTED,
};

struct ToolRun {
  ToolEnd end = ToolEnd::NOT_STARTED;
  int code = 0;
};

// Called every TOOL_WATCH_INTERVAL_MS or so while the tool runs (never at once: a quick
// tool is never watched); returning true kills it as over a limit.
using RunWatch = std::function<bool()>;
constexpr int TOOL_WATCH_INTERVAL_MS = 150;

// Catches the termination signals, so that an interrupted adapter can clean up, and
// ignores SIGTTOU, so that output to a terminal we do not lead never stops us; done once.
void install_interrupt_handlers();
// True once a termination signal has arrived.
bool interrupted();
// Work of ours done once while the tool runs; returning false kills it (ToolEnd::WITHDRAWN).
using RunMeanwhile = std::function<bool()>;

// Runs the tool and waits for it, at most adapter_settings.time_limit seconds.
ToolRun run_host_tool(const ToolCall& call, const RunWatch& watch = {}, const RunMeanwhile& meanwhile = {});

}  // namespace adapters
