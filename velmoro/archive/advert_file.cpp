#include "velmoro/archive/advert_file.hpp"

#include "common/config.hpp"
#include "platform/ascii_case.hpp"
#include "platform/file_ops.hpp"
#include "velmoro/report/report_stages.hpp"
#include "velmoro/state/console.hpp"
#include "velmoro/state/run_state.hpp"
#include "velmoro/report/upload_report.hpp"
#include "velmoro/tools/redirection.hpp"

void add_advert_file(const std::string& name) {
  show_progress("Adding file to archive...");
  // The conversion that always follows a change puts the console back.
  redirect_tool_output();
  // A copy that fails is not noticed: the archive is re-packed without the file.
  copy_file(config.added_file, config.work_dir);
  run_state.archive_modified = 1;
  if (lower_ascii(config.failed_action) == "b") copy_file(run_state.upload_dir + name, config.failed_dir);
  if (reports_on()) report_stage(STAGE_ADD_FILE, run_state.archive_modified);
  show_progress("File added to archive.");
}
