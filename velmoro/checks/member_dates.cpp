#include "velmoro/checks/member_dates.hpp"

#include "common/config.hpp"
#include "platform/dir_search.hpp"
#include "velmoro/report/report_stages.hpp"
#include "velmoro/state/console.hpp"
#include "velmoro/state/upload_outcome.hpp"
#include "velmoro/report/upload_report.hpp"
#include "velmoro/tools/dispose.hpp"
#include "velmoro/tools/run_errors.hpp"

namespace {

constexpr int DOS_EPOCH_YEAR = 1980;

// Counts the old files of the work directory itself; members in its subdirectories are not
// returned by the search. True as soon as more than date_test_count are old.
bool too_many_old_files() {
  DirSearch search;
  DirEntry entry;
  int old_files = 0;
  for (bool found = find_first(config.work_dir + "\\*.*", 0, search, entry); found;
       found = find_next(search, entry)) {
    if (dos_date_year(entry.date) < config.date_test_year) ++old_files;
    if (old_files > config.date_test_count) return true;
  }
  return false;
}

}  // namespace

int dos_date_year(uint16_t date) { return DOS_EPOCH_YEAR + (date >> 9); }

int test_file_dates(const std::string& name) {
  show_progress("Checking dates of files...");
  if (!too_many_old_files()) {
    show_progress("Date checking done.");
    return 0;
  }
  dispose_or_end_run(name, 1, run_error(RunErrorName::REJECTED_NOT_DELETED));
  record_outcome(StageOutcome::REJECTED, "DATE TEST FAILED - FILES TOO OLD");
  show_progress("Date checking done.");
  if (reports_on()) report_stage(STAGE_DATE_TEST, 1);
  return 1;
}
