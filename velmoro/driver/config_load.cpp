#include "velmoro/driver/config_load.hpp"

#include <vector>

#include "common/archive_kinds.hpp"
#include "common/config.hpp"
#include "common/config_check.hpp"
#include "platform/ascii_case.hpp"
#include "platform/text_file.hpp"
#include "velmoro/driver/run.hpp"
#include "velmoro/state/run_state.hpp"
#include "velmoro/tools/error_exit.hpp"

namespace {

bool contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

void lower_in_place(std::string& field) { field = lower_ascii(field); }

struct ToolName {
  std::string Config::* directory;
  const char* file_name;
};

// The tools that handle no archive kind; the archivers come from the table of kinds.
const ToolName OTHER_TOOL_NAMES[] = {
    {&Config::giftest_path, "giftest.exe"}, {&Config::recom_path, "recom.exe"},
    {&Config::slmail_path, "slmail.exe"},   {&Config::validate_path, "validate.exe"},
    {&Config::uplist_path, "uplist.bbs"},
};

struct ToolPath {
  std::string Config::* directory;
  std::string file_name;
};

// Each directory field once, though several kinds may share its program.
std::vector<ToolPath> tool_paths() {
  std::vector<ToolPath> names;
  auto add = [&names](const DosProgram& program) {
    if (program.directory == nullptr) return;
    for (const ToolPath& known : names) {
      if (known.directory == program.directory) return;
    }
    names.push_back({program.directory, lower_ascii(program.name)});
  };
  for (const ArchiveKindRow& row : archive_kinds()) {
    if (row.reach != REACH_VELMORO) continue;
    add(row.tester);
    add(row.packer);
  }
  for (const ToolName& other : OTHER_TOOL_NAMES) names.push_back({other.directory, other.file_name});
  return names;
}

void derive_switches() {
  Config& c = config;
  run_state.nav_scanner = contains(c.scanner_path, "nav.exe") || contains(c.scanner_path, "NAV.EXE");
  for (std::string* field :
       {&c.conversion_letter, &c.comment_mode, &c.mail_reports, &c.access_action, &c.use_desc_sdi}) {
    lower_in_place(*field);
  }
  run_state.conversion_switch = c.conversion_letter == std::string(1, NO_CONVERSION_LETTER) ? SWITCH_OFF : SWITCH_ON;
  bool no_scanner = contains(c.scanner_path, "none") || contains(c.scanner_path, "NONE");
  run_state.scan_switch = no_scanner ? SWITCH_OFF : SWITCH_ON;
  run_state.move_failed_files = lower_ascii(c.failed_action) == "a" ? 0 : 1;
}

// Each wrong line on standard error and in the log. The run goes on with what the
// readers made of the file, as it always has; a log that cannot be opened here is left
// to the first write that needs it.
void report_config_problems(const std::string& text) {
  for (const ConfigProblem& problem : check_config_text(text)) {
    std::string line = "WARNING: " + config_problem_text(CONFIG_FILE, problem);
    say_on_standard_error(line);
    DosFile* log = file_open(activity_log_path(), "at");
    if (!log) continue;
    file_write(log, line + "\n");
    file_close(log);
  }
}

}  // namespace

void load_config(DosFile* file) {
  set_velmoro_defaults(config);
  std::string text = read_config_text(file);
  parse_config_text(text, READ_FOR_VELMORO, config);
  report_config_problems(text);
  derive_switches();
}

void build_tool_paths() {
  // velcheck's own adapters have no line of their own: they sit beside PKUNZIP.
  for (const ArchiveKindRow& row : archive_kinds()) {
    if (row.reach != REACH_VELCHECK_ONLY) continue;
    config.*row.tester.directory = config.pkunzip_path + lower_ascii(row.tester.name);
  }
  for (const ToolPath& tool : tool_paths()) (config.*tool.directory) += tool.file_name;
}

void select_conversion_target() {
  if (config.conversion_letter.size() != 1) return;
  char letter = config.conversion_letter[0];
  const ArchiveKindRow* target = find_conversion_target(letter);
  if (target) run_state.conversion_target = target->kind;
  if (letter == NO_CONVERSION_LETTER) run_state.conversion_target = KIND_UNKNOWN;
}
