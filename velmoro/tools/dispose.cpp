#include "velmoro/tools/dispose.hpp"

#include "common/config.hpp"
#include "platform/ascii_case.hpp"
#include "platform/file_ops.hpp"
#include "velmoro/run/run_state.hpp"
#include "velmoro/tools/error_exit.hpp"
#include "velmoro/tools/redirection.hpp"

namespace {

std::string location_path(const std::string& name, FileLocation location) {
  return location == IN_UPLOAD_DIR ? run_state.upload_dir + name : config.work_dir + "\\" + name;
}

// Only into an existing directory: "copy" onto a missing one would make a file of its name.
// A copy that stops half-way is removed by copy_file itself.
bool copy_to_holding(const std::string& path) {
  if (!is_directory(config.failed_dir)) return false;
  ToolOutputScope tool_output;
  return copy_file(path, config.failed_dir);
}

// The holding copy failed: the upload stays where it is, and the log says so.
int keep_in_place(const std::string& name) {
  run_state.upload_kept = 1;
  log_error_line("ERROR: Could not move " + name + " to the holding directory " +
                 config.failed_dir + "!  The file was left where it was.");
  return 0;
}

int move_to_holding(const std::string& name, const std::string& path) {
  if (!copy_to_holding(path)) return keep_in_place(name);
  return delete_file(path) ? 0 : 1;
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

void dispose_or_end_run(const std::string& name, int force, const RunError& error) {
  if (dispose_failed_file(name, IN_UPLOAD_DIR, force) != 0) fail_run(error);
}

void hold_or_end_run(const std::string& name, const RunError& error) {
  if (hold_unpassed_file(name) != 0) fail_run(error);
}
