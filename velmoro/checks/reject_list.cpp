#include "velmoro/checks/reject_list.hpp"

#include "common/archive_kinds.hpp"
#include "velmoro/report/report_stages.hpp"
#include "velmoro/state/console.hpp"
#include "velmoro/state/upload_outcome.hpp"
#include "velmoro/state/run_state.hpp"
#include "velmoro/report/upload_report.hpp"
#include "velmoro/tools/dispose.hpp"
#include "velmoro/tools/error_exit.hpp"
#include "velmoro/tools/run_errors.hpp"
#include "velmoro/tools/word_list.hpp"

namespace {

// Reads the list up to END or its end; true when an entry occurs in the name.
bool listed_in(WordList& list, const std::string& name) {
  std::string entry;
  while (next_word(list, entry)) {
    if (word_matches(entry, name)) return true;
  }
  return false;
}

void reject(const std::string& name) {
  dispose_or_end_run(name, 1, run_error(RunErrorName::LISTED_NOT_DELETED));
  record_outcome(StageOutcome::REJECTED, "FILE NOT WANTED");
}

}  // namespace

int check_reject_list(const std::string& name) {
  show_progress("Checking against unwanted file list...");
  WordList list;
  if (!open_word_list(list, REJECT_LIST_FILE, REJECT_ENTRY_MAX)) {
    fail_run("ERROR: Could not find REJECT.DAT!", "", 8);
  }
  // The pseudo-entry of an empty run names no file: there is nothing to throw out.
  bool listed = listed_in(list, name) && run_state.archive_kind != KIND_NO_FILES;
  if (listed) reject(name);
  close_word_list(list);
  if (listed && reports_on()) report_stage(STAGE_REJECT_LIST, 1);
  show_progress("Unwanted file checking done.");
  return listed ? 1 : 0;
}
