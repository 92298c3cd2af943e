#include "velmoro/checks/virus_scan.hpp"

#include "common/config.hpp"
#include "velmoro/checks/scanner_commands.hpp"
#include "velmoro/report/report_stages.hpp"
#include "velmoro/state/console.hpp"
#include "velmoro/state/upload_outcome.hpp"
#include "velmoro/report/stage_reason.hpp"
#include "velmoro/report/upload_report.hpp"
#include "velmoro/tools/dispose.hpp"
#include "velmoro/tools/error_exit.hpp"
#include "velmoro/tools/run_errors.hpp"
#include "velmoro/tools/redirection.hpp"
#include "velmoro/tools/tool_runner.hpp"

namespace {

void dispose_infected(const std::string& name) {
  note_stage_reason(name);
  dispose_or_end_run(name, 0, run_error(RunErrorName::NOT_DELETED_AFTER_SCAN));
  record_outcome(StageOutcome::VIRUS_FOUND);
}

// The scanner could not judge the files: they may be clean, so the upload is not deleted,
// but it is not passed either, nor left where callers are offered it.
void hold_unscanned(const std::string& name) {
  log_error_line("ERROR: " + name + " could not be scanned; the file was not passed.");
  note_stage_reason(name);
  hold_unchecked_or_end_run(name, run_error(RunErrorName::NOT_DELETED_AFTER_SCAN));
  record_outcome(StageOutcome::SCAN_NOT_COMPLETED);
}

// The scanner's status; the upload is disposed of or held back as the status says.
int run_scanner(const std::string& name) {
  ToolOutputScope tool_output;
  int status = run_tool(config.scanner_path, scanner_arguments());
  if (status == -1) report_tool_failure(1, config.scanner_path);
  if (scanner_found_virus(status)) {
    dispose_infected(name);
  } else if (!scanner_completed(status)) {
    hold_unscanned(name);
  } else {
    record_outcome(StageOutcome::SCAN_CLEAN);
  }
  return status;
}

}  // namespace

int scan_for_viruses(const std::string& name) {
  show_progress("Scanning for viruses...");
  int status = run_scanner(name);
  // The report tells the families' statuses apart itself, so it gets the status unchanged.
  if (reports_on()) report_stage(STAGE_VIRUS_SCAN, status);
  status = scanner_verdict(status);
  show_progress("Virus scanning done.");
  return status;
}
