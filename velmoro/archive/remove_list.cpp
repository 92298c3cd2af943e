#include "velmoro/archive/remove_list.hpp"

#include "common/config.hpp"
#include "platform/dir_search.hpp"
#include "platform/ascii_case.hpp"
#include "platform/file_ops.hpp"
#include "velmoro/archive/compress_list.hpp"
#include "velmoro/report/report_stages.hpp"
#include "velmoro/state/console.hpp"
#include "velmoro/state/run_state.hpp"
#include "velmoro/report/upload_report.hpp"
#include "velmoro/tools/error_exit.hpp"
#include "velmoro/tools/run_errors.hpp"
#include "velmoro/tools/word_list.hpp"

namespace {

constexpr const char* REMOVE_LIST_FILE = "remove.dat";

// Plain files at the top of the work directory whose names contain the entry. A member is
// no failed upload, so it is deleted without touching forced_delete.
void remove_matching_members(const std::string& entry) {
  DirSearch search;
  DirEntry member;
  for (bool found = find_first(config.work_dir + "\\*.*", 0, search, member); found;
       found = find_next(search, member)) {
    if (!word_matches(entry, upper_ascii(member.name))) continue;
    if (!delete_file(config.work_dir + "\\" + member.name)) {
      fail_run(RunErrorName::REJECTED_NOT_DELETED);
    }
    run_state.archive_modified = 1;
  }
}

}  // namespace

void apply_remove_list(const std::string& name) {
  show_progress("Checking for files to remove...");
  WordList list;
  if (!open_word_list(list, REMOVE_LIST_FILE, PACK_LIST_ENTRY_MAX)) {
    fail_run("ERROR: Could not find REMOVE.DAT!", "", 8);
  }
  std::string entry;
  while (next_word(list, entry)) remove_matching_members(entry);
  close_word_list(list);
  show_progress("File removal checking done.");
  if (reports_on()) report_stage(STAGE_REMOVE_LIST, run_state.archive_modified);
}
