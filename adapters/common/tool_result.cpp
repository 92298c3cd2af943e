#include "adapters/common/tool_result.hpp"

#include <signal.h>

Outcome tool_outcome(const ToolRun& run, std::span<const ToolCode> codes) {
  switch (run.end) {
    case RUN_EXITED: return tool_code_outcome(codes, run.code);
    case RUN_OVER_LIMIT: return OUTCOME_DAMAGED;
    case RUN_INTERRUPTED: return OUTCOME_INTERRUPTED;
    case RUN_SIGNALLED: return run.code == SIGINT ? OUTCOME_INTERRUPTED : OUTCOME_FAILED;
    case RUN_TIMED_OUT:
    case RUN_NOT_STARTED: return OUTCOME_FAILED;
  }
  return OUTCOME_FAILED;
}
