#include "velmoro/board/lower_access.hpp"

#include <string>
#include <vector>

#include "common/config.hpp"
#include "platform/ascii_case.hpp"
#include "platform/programs.hpp"
#include "velmoro/state/run_state.hpp"
#include "velmoro/tools/error_exit.hpp"
#include "velmoro/tools/tool_runner.hpp"

namespace {

// Which levels each access action lowers; the BBS level always comes first.
struct AccessAction {
  const char* letter;
  bool bbs;
  bool files;
};

const AccessAction ACCESS_ACTIONS[] = {
    {"a", false, true},
    {"b", true, false},
    {"c", true, true},
};

const char* const NO_NAME_ERROR = "ERROR: The caller's name is blank, so no access was lowered!";
const char* const LONG_NAME_ERROR = "ERROR: The caller's name is too long for VALIDATE.EXE, so no access was lowered!";

// The levels are written whole, so a long level is never cut into a wrong one.
std::vector<std::string> access_switches(const AccessAction& action) {
  std::vector<std::string> switches;
  if (action.bbs) switches.push_back("/A" + std::to_string(config.bbs_access_level));
  if (action.files) switches.push_back("/F" + std::to_string(config.files_access_level));
  return switches;
}

bool has_visible_part(const std::string& name) { return name.find_first_not_of(" \t") != std::string::npos; }

// VALIDATE's name switch: the whole name as one word, '_' for each blank.
std::string name_switch(const std::string& name) {
  std::string word = "/U";
  for (char ch : name) word += ch == ' ' || ch == '\t' ? '_' : ch;
  return word;
}

}  // namespace

void lower_user_access() {
  std::string letter = lower_ascii(config.access_action);
  for (const AccessAction& action : ACCESS_ACTIONS) {
    if (letter != action.letter) continue;
    // Only switches, the name inside one of its own: no spelling of a name reads as a level.
    std::vector<std::string> args = access_switches(action);
    args.push_back(name_switch(run_state.caller_name));
    if (!has_visible_part(run_state.caller_name)) {
      log_error_line(NO_NAME_ERROR);
    } else if (!command_tail_fits(args)) {
      log_error_line(LONG_NAME_ERROR);
    } else {
      // VALIDATE is the one tool whose output stays on the console.
      run_tool_or_fail(config.validate_path, args, "VALIDATE.EXE");
    }
    return;
  }
}
