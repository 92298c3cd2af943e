#include "velmoro/tools/redirection.hpp"

#include <exception>

#include "platform/programs.hpp"
#include "velmoro/state/run_state.hpp"
#include "velmoro/tools/error_exit.hpp"

namespace {

[[noreturn]] void redirection_failed(const char* message) {
  // Cleared first so that the clean-up does not try to restore again; whatever half of
  // the redirection took effect is undone, so the closing dots reach the console.
  run_state.output_redirected = 0;
  stdout_restore();
  stderr_restore();
  fail_run(message, "Internal error!", 4);
}

}  // namespace

void redirect_tool_output() {
  if (!stdout_reopen(JUNK_OUT, "wt")) redirection_failed("ERROR: Could not redirect stdout!");
  if (!stderr_reopen(JUNK_ERR, "wt")) redirection_failed("ERROR: Could not redirect stderr!");
  run_state.output_redirected = 1;
}

void restore_tool_output() {
  if (!stdout_restore()) redirection_failed("ERROR: Could not restore stdout!");
  if (!stderr_restore()) redirection_failed("ERROR: Could not restore stderr!");
  run_state.output_redirected = 0;
}

ToolOutputScope::ToolOutputScope() { redirect_tool_output(); }

ToolOutputScope::~ToolOutputScope() {
  if (run_state.output_redirected == 1 && std::uncaught_exceptions() == 0) restore_tool_output();
}
