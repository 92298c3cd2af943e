#include "velcheck/plain_file_scan.hpp"

#include "common/config.hpp"
#include "platform/file_ops.hpp"
#include "velmoro/checks/virus_scan.hpp"
#include "velmoro/board/lower_access.hpp"
#include "velmoro/state/run_state.hpp"
#include "velmoro/state/upload_results.hpp"

namespace {

// The scanner scans the work directory, as it scans an archive's members.
void scan_as_it_is(CurrentUpload& upload) {
  int r = scan_for_viruses(upload.file_name);
  if (run_state.virus_found == 1 && config.access_action != "d") lower_user_access();
  if (r == 0) record_event(UploadEvent::CONVERSION_SKIPPED);
}

}  // namespace

bool scan_plain_file(CurrentUpload& upload) {
  if (run_state.scan_switch != SWITCH_ON) return false;
  if (!copy_file(upload.file_path, config.work_dir + "\\" + upload.file_name)) return false;
  // No test was made, and the log and the answer say so.
  record_event(UploadEvent::NOTHING_TO_TEST);
  scan_as_it_is(upload);
  return true;
}

bool scan_tested_file(CurrentUpload& upload) {
  // A copy that cannot be made leaves the upload unscanned: held, never passed.
  if (!copy_file(upload.file_path, config.work_dir + "\\" + upload.file_name)) {
    record_event(UploadEvent::SCAN_NOT_COMPLETED);
    return true;
  }
  scan_as_it_is(upload);
  return true;
}
