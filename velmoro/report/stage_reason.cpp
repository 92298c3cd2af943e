#include "velmoro/report/stage_reason.hpp"

#include "velmoro/report/report_messages.hpp"
#include "velmoro/state/run_state.hpp"
#include "velmoro/tools/error_exit.hpp"
#include "velmoro/tools/tool_reason.hpp"

void note_stage_reason(const std::string& name) {
  std::string reason = last_tool_reason();
  if (reason.empty()) return;
  log_error_line("ERROR: " + name + ": " + reason);
  run_state.stage_reason = reason;
  run_state.noted_reasons.push_back(reason);
}

std::string take_reason_messages() {
  std::string text = reason_messages(run_state.stage_reason);
  run_state.stage_reason.clear();
  return text;
}
