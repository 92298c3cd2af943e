#include "velmoro/tools/dispose.hpp"

#include <cstdio>

#include "common/config.hpp"
#include "platform/ascii_case.hpp"
#include "platform/file_ops.hpp"
#include "velmoro/state/run_state.hpp"
#include "velmoro/tools/error_exit.hpp"
#include "velmoro/tools/redirection.hpp"

namespace {

constexpr int LAST_HOLDING_NUMBER = 999;
constexpr size_t HOLDING_STEM_MAX = 8;

std::string location_path(const std::string& name, FileLocation location) {
  return location == IN_UPLOAD_DIR ? run_state.upload_dir + name : config.work_dir + "\\" + name;
}

std::string holding_path(const std::string& held_name) {
  const std::string& dir = config.failed_dir;
  bool has_separator = !dir.empty() && (dir.back() == '\\' || dir.back() == '/');
  return dir + (has_separator ? "" : "\\") + held_name;
}

// The name tried n-th in the holding directory: the upload's own, then its stem with the
// numbers 001 to 999 as extension, so that nothing already held is ever written over.
std::string holding_name(const std::string& name, int n) {
  if (n == 0) return name;
  std::string stem = name.substr(0, name.rfind('.'));
  if (stem.size() > HOLDING_STEM_MAX) stem.resize(HOLDING_STEM_MAX);
  char number[8];
  std::snprintf(number, sizeof number, ".%03d", n);
  return stem + number;
}

// A name with a separator would name another file than the upload (a DOS path splits it
// there), so such a file is never copied or deleted.
bool addressable(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("\\/") == std::string::npos;
}

// The copy under the first free name of the holding directory; "" when none was made. Only
// into an existing directory: "copy" onto a missing one would make a file of its name. A
// copy that stops half-way is removed by copy_to_new_file itself.
std::string copy_to_holding(const std::string& path, const std::string& name) {
  if (!is_directory(config.failed_dir)) return "";
  ToolOutputScope tool_output;
  for (int n = 0; n <= LAST_HOLDING_NUMBER; ++n) {
    std::string held_name = holding_name(name, n);
    std::string target = holding_path(held_name);
    if (path_exists(target)) continue;
    if (copy_to_new_file(path, target)) return held_name;
    // Taken meanwhile: try the next name; anything else is a copy that cannot be made.
    if (!path_exists(target)) return "";
  }
  return "";
}

// The holding copy could not be made: the upload stays where it is, and the log says so.
int keep_in_place(const std::string& why) {
  run_state.upload_kept = 1;
  run_state.hold_refused = 1;
  log_error_line("ERROR: " + why + "  The file was left where it was.");
  return 0;
}

// The original could not be deleted: the holding copy goes again, so that the file is in
// one place and nothing claims a move; a copy that will not go either is said plainly.
// Always 1: the original is still in the upload directory.
int undo_holding_copy(const std::string& name, const std::string& held_name) {
  run_state.upload_kept = 1;
  std::string held = holding_path(held_name);
  if (delete_file(held)) {
    log_error_line("ERROR: Could not delete " + name + " from the upload directory; its holding copy " +
                   held + " was removed again.  The file was left where it was.");
  } else {
    log_error_line("ERROR: Could not delete " + name + " from the upload directory, nor its holding copy " +
                   held + ".  The file is in both directories.");
  }
  return 1;
}

int move_to_holding(const std::string& name, const std::string& path) {
  if (!addressable(name)) {
    return keep_in_place("Could not move " + name + " to the holding directory " +
                         config.failed_dir + ": its name holds a path separator!");
  }
  std::string held_name = copy_to_holding(path, name);
  if (held_name.empty()) {
    return keep_in_place("Could not move " + name + " to the holding directory " +
                         config.failed_dir + "!");
  }
  if (held_name != name) {
    log_error_line("ERROR: The holding directory already holds " + name + "; the file was held as " +
                   held_name + ".");
  }
  if (!delete_file(path)) return undo_holding_copy(name, held_name);
  run_state.upload_moved = 1;
  run_state.held_path = holding_path(held_name);
  return 0;
}

}  // namespace

int dispose_failed_file(const std::string& name, FileLocation location, int force) {
  if (force == 1) run_state.forced_delete = 1;
  std::string path = location_path(name, location);
  std::string action = lower_ascii(config.failed_action);
  if (action == "a" || force == 1) return delete_file(path) ? 0 : 1;
  if (action != "b") return 1;
  return move_to_holding(name, path);
}

int hold_unpassed_file(const std::string& name) {
  if (lower_ascii(config.failed_action) == "b") return dispose_failed_file(name, IN_UPLOAD_DIR, 0);
  run_state.upload_kept = 1;
  return 0;
}

int hold_unchecked_file(const std::string& name) {
  return move_to_holding(name, location_path(name, IN_UPLOAD_DIR));
}

void dispose_or_end_run(const std::string& name, int force, const RunError& error) {
  if (dispose_failed_file(name, IN_UPLOAD_DIR, force) != 0) fail_run(error);
}

void hold_or_end_run(const std::string& name, const RunError& error) {
  if (hold_unpassed_file(name) != 0) fail_run(error);
}

void hold_unchecked_or_end_run(const std::string& name, const RunError& error) {
  if (hold_unchecked_file(name) != 0) fail_run(error);
}
