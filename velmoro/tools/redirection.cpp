#include "velmoro/tools/redirection.hpp"

#include <exception>

#include "platform/programs.hpp"
#include "velmoro/state/run_state.hpp"
#include "velmoro/tools/error_exit.hpp"

namespace {

std::string g_tool_output_dir;  // set by set_tool_output_dir; "" for the current directory

std::string in_tool_output_dir(const char* name) {
  return g_tool_output_dir.empty() ? std::string(name) : g_tool_output_dir + "/" + name;
}

[[noreturn]] void redirection_failed(const char* message) {
  // Cleared first so that the clean-up does not try to restore again; whatever half of
  // the redirection took effect is undone, so the closing dots reach the console.
  run_state.output_redirected = 0;
  stdout_restore();
  stderr_restore();
  fail_run(message, "Internal error!", 4);
}

}  // namespace

std::string junk_out_path() { return in_tool_output_dir(JUNK_OUT); }

std::string junk_err_path() { return in_tool_output_dir(JUNK_ERR); }

void set_tool_output_dir(const std::string& dos_dir) { g_tool_output_dir = dos_dir; }

void redirect_tool_output() {
  if (!stdout_reopen(junk_out_path(), "wt")) redirection_failed("ERROR: Could not redirect stdout!");
  if (!stderr_reopen(junk_err_path(), "wt")) redirection_failed("ERROR: Could not redirect stderr!");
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
