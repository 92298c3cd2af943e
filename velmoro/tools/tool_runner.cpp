#include "velmoro/tools/tool_runner.hpp"

#include "common/config.hpp"
#include "platform/programs.hpp"
#include "platform/screen.hpp"
#include "platform/text_file.hpp"
#include "velmoro/tools/error_exit.hpp"
#include "velmoro/tools/redirection.hpp"

namespace {

ToolTurnHook g_before_tool = nullptr;  // set by set_tool_turn_hooks
ToolTurnHook g_after_tool = nullptr;

void swap_screen_or_fail() {
  if (run_screen_swap() == -1) report_tool_failure(1, "VELSWAP.EXE");
}

void show_video_page(int page) {
  screen_set_active_page(page);
  screen_set_visible_page(page);
}

}  // namespace

void set_tool_turn_hooks(ToolTurnHook before, ToolTurnHook after) {
  g_before_tool = before;
  g_after_tool = after;
}

int run_tool(const std::string& path, const std::vector<std::string>& args) {
  if (g_before_tool != nullptr) g_before_tool(path);
  int status = program_run(path, args);
  if (g_after_tool != nullptr) g_after_tool(path);
  return status;
}

bool tool_ended_by_signal(int status) {
  return status == RUN_ENDED_BY_CTRL_C || status == RUN_ENDED_BY_CRITICAL;
}

int run_tool_or_fail(const std::string& path, const std::vector<std::string>& args,
                     const std::string& tool_name) {
  int status = run_tool(path, args);
  if (status == -1) report_tool_failure(1, tool_name);
  return status;
}

int run_screen_swap() { return program_run(SCREEN_SWAP_PROGRAM, {}); }

void report_tool_failure(int exit_code, const std::string& tool_name) {
  DosFile* log = file_open(activity_log_path(), "at");
  if (!log) {
    prepare_error_screen();
    show_error_lines("ERROR: Log file open failed!", "Internal error!", 4);
    fatal_exit(1);
  }
  prepare_error_screen();
  show_error_lines("ERROR: Execution of " + tool_name + " failed!",
                   "May not exist or has wrong path in VELSETUP.", 4);
  file_write(log, "ERROR: Execution of " + tool_name + " failed!  Execution terminated!\n"
                  "May not exist or has wrong path in VELSETUP.\n");
  file_close(log);
  fatal_exit(exit_code);
}

int run_sqz(const std::vector<std::string>& args) {
  swap_screen_or_fail();
  show_video_page(1);
  int status = run_tool(config.sqz_path, args);
  show_video_page(0);
  swap_screen_or_fail();
  if (status == -1) report_tool_failure(1, "SQZ.EXE");
  return status;
}

int run_giftest(const std::vector<std::string>& args) {
  swap_screen_or_fail();
  int status;
  {
    ToolOutputScope tool_output;
    status = run_tool(config.giftest_path, args);
  }
  swap_screen_or_fail();
  if (status == -1) report_tool_failure(1, "GIFTEST.EXE");
  return status;
}
