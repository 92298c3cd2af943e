#include "velmoro/tools/work_dir.hpp"

#include <cctype>
#include <string>
#include <vector>

#include "common/config.hpp"
#include "common/work_dir_place.hpp"
#include "platform/dos_path.hpp"
#include "platform/file_ops.hpp"
#include "platform/path_identity.hpp"
#include "platform/tree_removal.hpp"
#include "velmoro/state/console.hpp"
#include "velmoro/state/run_state.hpp"
#include "velmoro/tools/error_exit.hpp"
#include "velmoro/tools/redirection.hpp"

namespace {

// The settings' tools, by the file name that build_tool_paths gave each: their
// directories are places the work directory must keep apart from.
struct ToolPlace {
  std::string Config::* path;
  const char* what;
};

const ToolPlace TOOL_PLACES[] = {
    {&Config::arj_path, "ARJ's directory"},         {&Config::lha_path, "LHA's directory"},
    {&Config::pkzip_path, "PKZIP's directory"},     {&Config::pkunzip_path, "PKUNZIP's directory"},
    {&Config::pak_path, "PAK's directory"},         {&Config::zoo_path, "ZOO's directory"},
    {&Config::pkpak_path, "PKPAK's directory"},     {&Config::pkunpak_path, "PKUNPAK's directory"},
    {&Config::sqz_path, "SQZ's directory"},         {&Config::giftest_path, "GIFTEST's directory"},
    {&Config::recom_path, "RECOM's directory"},     {&Config::tdcheck_path, "TDCHECK's directory"},
    {&Config::slmail_path, "SLMAIL's directory"},   {&Config::validate_path, "VALIDATE's directory"},
    {&Config::scanner_path, "the virus scanner's directory"},
};

// The places of this board, as the run's settings and current directory name them.
std::vector<BoardPlace> board_places() {
  std::vector<BoardPlace> places = {
      {"the board's directory", current_directory(), PlaceRule::NOT_AT_OR_ABOVE},
      {"the directory of UPLIST.BBS", dos_directory_part(config.uplist_path), PlaceRule::NOT_AT_OR_ABOVE},
      {"the upload directory", run_state.upload_dir, PlaceRule::APART},
      {"the holding directory", config.failed_dir, PlaceRule::APART},
  };
  ResolvedPaths resolved;
  std::string board = resolved_host_path(current_directory(), resolved);
  for (const ToolPlace& tool : TOOL_PLACES) {
    // Without a scanner its setting names no place.
    if (tool.path == &Config::scanner_path && run_state.scan_switch == SWITCH_OFF) continue;
    std::string dir = dos_directory_part(config.*tool.path);
    if (dir.empty()) dir = current_directory();
    // Tools kept in the board's directory leave it the board's rule: a work directory
    // inside it stays allowed.
    bool in_board = resolved_host_path(dir, resolved) == board;
    places.push_back({tool.what, dir, in_board ? PlaceRule::NOT_AT_OR_ABOVE : PlaceRule::APART});
  }
  return places;
}

[[noreturn]] void refuse_work_dir(const std::string& message) {
  std::string full = "ERROR: The work directory " + message;
  refuse_start(full, "Work directory: " + config.work_dir, full + " Work directory: " + config.work_dir);
}

void clear_contents() {
  ToolOutputScope tool_output;
  remove_directory_contents(config.work_dir);
}

}  // namespace

void check_work_dir() {
  std::vector<BoardPlace> places = board_places();
  if (const BoardPlace* place = overlapped_place(config.work_dir, places)) {
    refuse_work_dir("overlaps " + place->what + "!");
  }
  WorkDirState state = work_dir_state(config.work_dir);
  if (state == WorkDirState::FOREIGN) refuse_work_dir("holds files velmoro did not put there!");
  if (state == WorkDirState::NOT_A_DIRECTORY) refuse_work_dir("is not a directory velmoro can use!");
}

bool work_dir_exists() { return is_directory(config.work_dir); }

bool work_dir_is_ours() {
  return run_state.work_dir_owned || work_dir_state(config.work_dir) == WorkDirState::MARKED;
}

void create_work_dir() {
  WorkDirState state = work_dir_state(config.work_dir);
  if (state == WorkDirState::ABSENT && !make_directory(config.work_dir)) {
    fail_run("ERROR: Could not create temporary directory!", "", 3);
  }
  if (state == WorkDirState::FOREIGN || state == WorkDirState::NOT_A_DIRECTORY) {
    refuse_work_dir("holds files velmoro did not put there!");
  }
  run_state.work_dir_owned = true;
  if (state != WorkDirState::MARKED) mark_work_dir(config.work_dir);
  // A killed run's leftovers go, at any depth.
  if (state == WorkDirState::MARKED) clear_work_dir();
}

void clear_work_dir() {
  show_progress("Clearing temporary directory...");
  clear_contents();
  show_progress("Temporary directory cleared.");
}

bool remove_work_dir() {
  if (!remove_directory_contents(config.work_dir) || !remove_directory(config.work_dir)) return false;
  unmark_work_dir(config.work_dir);
  return true;
}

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
