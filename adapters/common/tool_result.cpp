#include "adapters/common/tool_result.hpp"

#include <signal.h>

namespace adapters {

namespace {

struct EndOutcome {
  ToolEnd end;
  Outcome outcome;
};

const EndOutcome END_OUTCOMES[] = {
    {TOOL_OVER_LIMIT, OUTCOME_DAMAGED},   {TOOL_INTERRUPTED, OUTCOME_INTERRUPTED},
    {TOOL_TIMED_OUT, OUTCOME_FAILED},     {TOOL_NOT_STARTED, OUTCOME_FAILED},
};

}  // namespace

Outcome tool_outcome(const ToolRun& run, std::span<const ToolCode> codes) {
  if (run.end == TOOL_EXITED) return tool_code_outcome(codes, run.code);
  if (run.end == TOOL_SIGNALLED) return run.code == SIGINT ? OUTCOME_INTERRUPTED : OUTCOME_FAILED;
  for (const EndOutcome& row : END_OUTCOMES) {
    if (row.end == run.end) return row.outcome;
  }
  return OUTCOME_FAILED;
}

}  // namespace adapters
