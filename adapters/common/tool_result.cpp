#include "adapters/common/tool_result.hpp"

#include <signal.h>

namespace adapters {

namespace {

struct EndOutcome {
  ToolEnd end;
  Outcome outcome;
};

const EndOutcome END_OUTCOMES[] = {
    {ToolEnd::OVER_LIMIT, Outcome::DAMAGED},   {ToolEnd::INTERRUPTED, Outcome::INTERRUPTED},
    {ToolEnd::TIMED_OUT, Outcome::FAILED},     {ToolEnd::NOT_STARTED, Outcome::FAILED},
};

// The signals by which a tool is asked to stop, not ones it brings on itself by a fault.
const int STOP_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

bool is_stop_signal(int sig) {
  for (int stop : STOP_SIGNALS) {
    if (stop == sig) return true;
  }
  return false;
}

}  // namespace

Outcome tool_outcome(const ToolRun& run, std::span<const ToolCode> codes) {
  if (run.end == ToolEnd::EXITED) return tool_code_outcome(codes, run.code);
  if (run.end == ToolEnd::SIGNALLED) return is_stop_signal(run.code) ? Outcome::INTERRUPTED : Outcome::FAILED;
  for (const EndOutcome& row : END_OUTCOMES) {
    if (row.end == run.end) return row.outcome;
  }
  return Outcome::FAILED;
}

}  // namespace adapters
