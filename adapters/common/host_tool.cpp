#include "adapters/common/host_tool.hpp"

#include <signal.h>
#include <sys/resource.h>

#include <utility>

#include "adapters/common/messages.hpp"
#include "adapters/common/settings.hpp"
#include "platform/spawn.hpp"

namespace adapters {

namespace {

volatile sig_atomic_t interrupt_signal = 0;
const int INTERRUPT_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr long long MS_PER_SECOND = 1000;

void on_interrupt(int signal_number) { interrupt_signal = signal_number; }

SpawnOptions spawn_options(const ToolCall& call, const RunWatch& watch, const RunMeanwhile& meanwhile) {
  SpawnOptions options;
  options.program = call.program;
  options.argv.push_back(call.program);
  options.argv.insert(options.argv.end(), call.args.begin(), call.args.end());
  options.dir = call.dir;
  options.stdin_null = true;
  options.stdin_file = call.input_file;
  options.out.file = call.output_file;
  options.out.fd = call.output_fd;
  options.err.fd = call.error_fd;
  options.file_size_limit = call.file_size_limit;
  options.environment = call.environment;
  options.confine_writes_to = call.confine_writes_to;
  options.shut_in = call.shut_in;
  options.own_session = true;
  options.time_limit_ms = static_cast<long long>(adapter_settings.time_limit) * MS_PER_SECOND;
  options.watch = watch;
  options.meanwhile = meanwhile;
  options.watch_interval_ms = TOOL_WATCH_INTERVAL_MS;
  options.stop_requested = interrupted;
  return options;
}

ToolRun tool_run_of(const SpawnResult& result) {
  switch (result.end) {
    case SpawnEnd::EXITED: return {ToolEnd::EXITED, result.code};
    case SpawnEnd::SIGNALLED:
      return {result.code == SIGXFSZ ? ToolEnd::OVER_LIMIT : ToolEnd::SIGNALLED, result.code};
    case SpawnEnd::TIMED_OUT: return {ToolEnd::TIMED_OUT, 0};
    case SpawnEnd::WATCHED: return {ToolEnd::OVER_LIMIT, 0};
    case SpawnEnd::CANCELLED: return {ToolEnd::INTERRUPTED, 0};
    case SpawnEnd::WITHDRAWN: return {ToolEnd::WITHDRAWN, 0};
    case SpawnEnd::FAILED: break;
  }
  return {ToolEnd::NOT_STARTED, 0};
}

}  // namespace

void install_interrupt_handlers() {
  struct sigaction action = {};
  action.sa_handler = on_interrupt;
  sigemptyset(&action.sa_mask);
  for (int signal_number : INTERRUPT_SIGNALS) sigaction(signal_number, &action, nullptr);
  // velmoro runs us in a process group of our own, behind its terminal's foreground: our
  // output there must not stop us where the terminal stops background writers (tostop).
  signal(SIGTTOU, SIG_IGN);
  // A core file of a crashing tool would land among the unpacked members.
  rlimit no_core = {0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
}

ToolCall make_tool_call(const std::string& program, std::vector<std::string> args, const std::string& dir) {
  ToolCall call;
  call.program = program;
  call.args = std::move(args);
  call.dir = dir;
  return call;
}

bool interrupted() { return interrupt_signal != 0; }

ToolRun run_host_tool(const ToolCall& call, const RunWatch& watch, const RunMeanwhile& meanwhile) {
  ToolRun run = tool_run_of(spawn_and_wait(spawn_options(call, watch, meanwhile)));
  if (run.end == ToolEnd::NOT_STARTED) note("cannot start " + call.program);
  if (run.end == ToolEnd::TIMED_OUT) note(call.program + " ran longer than the time limit and was stopped");
  if (run.end == ToolEnd::SIGNALLED) note(call.program + " ended by signal " + std::to_string(run.code));
  return run;
}

}  // namespace adapters
