#include "velmoro/report/activity_log.hpp"

#include <cstdio>
#include <string>

#include "platform/ascii_case.hpp"
#include "platform/control_escape.hpp"
#include "platform/local_time.hpp"
#include "platform/text_file.hpp"
#include "velmoro/state/run_state.hpp"
#include "velmoro/state/upload_results.hpp"
#include "velmoro/tools/error_exit.hpp"
#include "velmoro/tools/run_errors.hpp"

namespace {

constexpr size_t CELL_WIDTH = 9;

struct ResultWord {
  int16_t result;
  const char* word;
};

const ResultWord STAGE_WORDS[] = {
    {RESULT_OK, "OK"},
    {RESULT_FAILED, "FAIL"},
    {RESULT_SKIPPED, "SKIPPED"},
};

// A word padded to its cell; a result without a word leaves the cell blank.
std::string cell_of(std::string word) {
  word.resize(CELL_WIDTH, ' ');
  return word;
}

// The caller's name and the upload's name come from outside: escaped, neither can end the
// line early and forge a verdict line below it.
std::string opening_line(const std::string& name) {
  int year, month, day, hour, minute, second;
  clock_local_time(year, month, day, hour, minute, second);
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "Log opened at %02d:%02d on %d-%d-%d.  ", hour, minute,
                month, day, year);
  return stamp + escape_controls(run_state.user_name) + " uploaded the file " + escape_controls(name) +
         "\n";
}

std::string verdict_line() {
  return "   Integrity-" + cell_of(integrity_result_word(run_state.integrity_result)) + "Virus test-" +
         cell_of(stage_result_word(run_state.virus_result)) + "Conversion-" +
         cell_of(stage_result_word(run_state.conversion_result)) + "Final-" +
         std::string(final_verdict_word(final_verdict())) + "\n";
}

}  // namespace

std::string stage_result_word(int16_t result) {
  for (const ResultWord& row : STAGE_WORDS) {
    if (row.result == result) return row.word;
  }
  return "";
}

std::string integrity_result_word(int16_t result) {
  return stage_result_word(result == RESULT_OK || result == RESULT_SKIPPED ? result : RESULT_FAILED);
}

void write_log_entry(const std::string& name) {
  if (upper_ascii(name) == "NO_FILES") return;
  DosFile* log = file_open(activity_log_path(), "at");
  // Nothing can be logged about a log that does not open.
  if (!log) fail_run(RunErrorName::LOG_NOT_OPENED);
  bool written = file_write(log, opening_line(name) + verdict_line()) && file_flush(log);
  if (file_close(log) && written) return;
  // An upload must not be processed without its entry: the run ends here, and since the
  // log cannot take the error either, it goes to standard error and the screen.
  std::fputs(("ERROR: Log file write failed!  The entry for " + escape_controls(name) +
              " is not in velmoro.log.\n").c_str(), stderr);
  fail_run(RunErrorName::LOG_NOT_WRITTEN);
}
