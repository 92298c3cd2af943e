#include "velmoro/tools/work_dir.hpp"

#include <cctype>
#include <string>

#include "common/config.hpp"
#include "platform/dir_search.hpp"
#include "platform/file_ops.hpp"
#include "velmoro/run/console.hpp"
#include "velmoro/run/run_state.hpp"
#include "velmoro/tools/error_exit.hpp"
#include "velmoro/tools/redirection.hpp"

namespace {

// attrib -r -s -h, then del, on DIR\*.*.
void empty_directory(const std::string& dir) { clear_and_delete_matching(dir + "\\*.*"); }

void remove_subdirectories(const std::string& dir) {
  DirSearch search;
  DirEntry entry;
  uint8_t all = ATTR_DIRECTORY | ATTR_HIDDEN | ATTR_SYSTEM;
  for (bool found = find_first(dir + "\\*.*", all, search, entry); found;
       found = find_next(search, entry)) {
    if (!(entry.attrib & ATTR_DIRECTORY)) continue;
    std::string sub = dir + "\\" + entry.name;
    empty_directory(sub);
    remove_directory(sub);
  }
}

}  // namespace

bool work_dir_exists() { return is_directory(config.work_dir); }

void create_work_dir() {
  if (work_dir_exists()) {
    clear_work_dir();
    return;
  }
  if (!make_directory(config.work_dir)) {
    fail_run("ERROR: Could not create temporary directory!", "", 3);
  }
}

void clear_work_dir() {
  show_progress("Clearing temporary directory...");
  {
    ToolOutputScope tool_output;
    empty_directory(config.work_dir);
    remove_subdirectories(config.work_dir);
  }
  show_progress("Temporary directory cleared.");
}

bool remove_work_dir() { return remove_directory(config.work_dir); }

void enter_work_dir() {
  run_state.saved_drive = static_cast<int16_t>(current_drive());
  run_state.saved_dir = current_directory();
  if (!config.work_dir.empty() && std::isalpha(static_cast<unsigned char>(config.work_dir[0]))) {
    run_state.work_drive = static_cast<int16_t>(std::tolower(config.work_dir[0]) - 'a' + 1);
  }
  set_current_drive(run_state.work_drive);
  change_directory(config.work_dir);
}

void leave_work_dir() {
  change_directory(run_state.saved_dir);
  set_current_drive(run_state.saved_drive);
}
