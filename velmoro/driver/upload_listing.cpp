#include "velmoro/driver/upload_listing.hpp"

#include <cstring>
#include <map>
#include <new>

#include "platform/dir_search.hpp"
#include "platform/ascii_case.hpp"
#include "platform/dos_path.hpp"
#include "velmoro/report/activity_log.hpp"
#include "velmoro/report/report_stages.hpp"
#include "velmoro/report/upload_report.hpp"
#include "velmoro/state/run_state.hpp"
#include "velmoro/state/upload_outcome.hpp"
#include "velmoro/tools/dispose.hpp"
#include "velmoro/tools/error_exit.hpp"
#include "velmoro/tools/run_errors.hpp"

namespace {

std::vector<DirEntry> search_upload_dir() {
  std::vector<DirEntry> found;
  DirSearch search;
  DirEntry entry;
  for (bool more = find_first(run_state.upload_dir + "*.*", 0, search, entry); more;
       more = find_next(search, entry)) {
    found.push_back(entry);
  }
  return found;
}

// Names of the listing that DOS could not tell apart from another one.
std::map<std::string, int> count_by_dos_name(const std::vector<DirEntry>& found) {
  std::map<std::string, int> count;
  for (const DirEntry& entry : found) ++count[upper_ascii(entry.name)];
  return count;
}

// Such an upload never reaches a tool; it may be sound, so it is held back, never deleted,
// and gets its own report and log entry.
void refuse_upload_name(const DirEntry& entry, int reason) {
  clear_file_state();
  if (reports_on()) start_report(entry.name, entry.size);
  log_error_line("ERROR: Upload name not valid under DOS: " + entry.name);
  hold_unchecked_or_end_run(entry.name, run_error(RunErrorName::REJECTED_NOT_DELETED));
  record_outcome(StageOutcome::NAME_REFUSED);
  if (reports_on()) {
    report_stage(STAGE_REJECT_LIST, reason);
    report_stage(STAGE_FINAL, 0);
  }
  write_log_entry(entry.name);
  clear_file_state();
}

void keep_upload(const DirEntry& entry, std::vector<UploadEntry>& uploads) {
  UploadEntry upload;
  upload.name.reset(new (std::nothrow) char[NAME_BLOCK]());
  if (!upload.name) fail_start("ERROR: Memory allocation failed!", "", 3);
  std::strncpy(upload.name.get(), entry.name.c_str(), NAME_BLOCK - 1);
  upload.size = entry.size;
  uploads.push_back(std::move(upload));
}

}  // namespace

void list_uploads(std::vector<UploadEntry>& uploads) {
  std::vector<DirEntry> found = search_upload_dir();
  std::map<std::string, int> same_name = count_by_dos_name(found);
  for (const DirEntry& entry : found) {
    if (!is_dos_name(entry.name)) {
      refuse_upload_name(entry, NAME_NOT_DOS);
      continue;
    }
    if (same_name[upper_ascii(entry.name)] > 1) {
      refuse_upload_name(entry, NAME_NOT_DISTINCT);
      continue;
    }
    if (uploads.size() == MAX_UPLOADS) {
      log_error_line("ERROR: More than 40 files!  Processing first 40.");
      return;
    }
    keep_upload(entry, uploads);
  }
}
