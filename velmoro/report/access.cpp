#include "velmoro/report/access.hpp"

#include <string>

#include "common/config.hpp"
#include "platform/ascii_case.hpp"
#include "velmoro/run/run_state.hpp"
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

// The levels are written whole, so a long level is never cut into a wrong one.
std::string access_switches(const AccessAction& action) {
  std::string text;
  if (action.bbs) text = "/A" + std::to_string(config.bbs_access_level);
  if (action.bbs && action.files) text += ' ';
  if (action.files) text += "/F" + std::to_string(config.files_access_level);
  return text;
}

}  // namespace

void lower_user_access() {
  std::string letter = lower_ascii(config.access_action);
  for (const AccessAction& action : ACCESS_ACTIONS) {
    if (letter != action.letter) continue;
    // VALIDATE is the one tool whose output stays on the console.
    run_tool_or_fail(config.validate_path, {run_state.user_name, access_switches(action)},
                     "VALIDATE.EXE");
    return;
  }
}
