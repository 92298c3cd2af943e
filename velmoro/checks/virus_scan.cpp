#include "velmoro/checks/virus_scan.hpp"

#include "common/config.hpp"
#include "velmoro/checks/check_cells.hpp"
#include "velmoro/run/console.hpp"
#include "velmoro/run/run_state.hpp"
#include "velmoro/report/upload_report.hpp"
#include "velmoro/tools/dispose.hpp"
#include "velmoro/tools/error_exit.hpp"
#include "velmoro/tools/redirection.hpp"
#include "velmoro/tools/tool_runner.hpp"

namespace {

void dispose_infected(const std::string& name) {
  if (dispose_failed_file(name, IN_UPLOAD_DIR, 0) != 0) {
    fail_run("ERROR: Attempt to delete file failed!", "After virus scan.", 4,
             "ERROR: Attempt to delete file failed!  After virus scan.");
  }
  run_state.virus_found = 1;
  run_state.final_result = RESULT_FAILED;
  run_state.virus_result = RESULT_FAILED;
  run_state.conversion_result = RESULT_SKIPPED;
}

// The scanner could not judge the files: they may be clean, so the upload is not deleted,
// but it is not passed either.
void hold_unscanned(const std::string& name) {
  if (hold_unpassed_file(name) != 0) {
    fail_run("ERROR: Attempt to delete file failed!", "After virus scan.", 4,
             "ERROR: Attempt to delete file failed!  After virus scan.");
  }
  run_state.final_result = RESULT_FAILED;
  run_state.virus_result = RESULT_FAILED;
  run_state.conversion_result = RESULT_SKIPPED;
}

}  // namespace

int scan_for_viruses(const std::string& name) {
  show_progress("Scanning for viruses...");
  redirect_tool_output();
  int status = run_tool(config.scanner_path, scanner_arguments());
  if (status == -1) report_tool_failure(1, config.scanner_path);
  if (scanner_found_virus(status)) {
    dispose_infected(name);
  } else if (!scanner_completed(status)) {
    hold_unscanned(name);
  }
  restore_tool_output();
  // The report tells the families' statuses apart itself, so it gets the status unchanged.
  if (reports_on()) report_stage(STAGE_VIRUS_SCAN, status);
  status = scanner_verdict(status);
  show_progress("Virus scanning done.");
  return status;
}
