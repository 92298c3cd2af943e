// Testing an upload with its own archiver, in place or by unpacking it.
#include "velmoro/archive/integrity.hpp"

#include "common/check_status.hpp"
#include "velmoro/archive/archiver_commands.hpp"
#include "velmoro/report/report_stages.hpp"
#include "velmoro/state/console.hpp"
#include "velmoro/state/run_state.hpp"
#include "velmoro/state/upload_outcome.hpp"
#include "velmoro/report/stage_reason.hpp"
#include "velmoro/report/upload_report.hpp"
#include "velmoro/tools/dispose.hpp"
#include "velmoro/tools/error_exit.hpp"
#include "velmoro/tools/run_errors.hpp"
#include "velmoro/tools/redirection.hpp"
#include "velmoro/tools/tool_runner.hpp"

namespace {

// What tells the two stages apart besides their command tables.
struct StageTexts {
  int report_stage;
  const char* status_before;
  const char* status_after;
  RunErrorName delete_failed;
};

const StageTexts TEST_TEXTS = {
    STAGE_INTEGRITY, "Testing integrity of archive...", "Archive integrity testing done.",
    RunErrorName::NOT_DELETED_AFTER_TEST};

const StageTexts EXTRACT_TEXTS = {
    STAGE_EXTRACT, "Testing/Decompressing archive...", "Archive testing/decompression done.",
    RunErrorName::NOT_DELETED_AFTER_EXTRACT};

void fail_upload(const std::string& name, const StageTexts& texts) {
  note_stage_reason(name);
  dispose_or_end_run(name, 0, run_error(texts.delete_failed));
  record_outcome(StageOutcome::INTEGRITY_FAILED);
}

// The archiver could not judge the archive here (its tool missing, hung or crashed, the
// disk full, the archiver itself stopped by a signal): it may be sound, so it is held back, never deleted, and never passed.
void hold_untested(const std::string& name, const StageTexts& texts) {
  log_error_line("ERROR: " + name + " could not be tested on this system; the file was not passed.");
  note_stage_reason(name);
  hold_unchecked_or_end_run(name, run_error(texts.delete_failed));
  record_outcome(StageOutcome::INTEGRITY_NOT_MADE);
}

// The archiver's result; a failed upload is disposed of, an untested one held back.
int run_archiver(const StageTexts& texts, std::span<const ArchiverCommand> commands,
                 const std::string& path, const std::string& name) {
  ToolOutputScope tool_output;
  int result = run_archiver_commands(commands, run_state.archive_kind, path);
  // An archiver stopped by a signal finished no test: the archive may be sound.
  if (tool_ended_by_signal(result)) result = CHECK_NOT_MADE;
  if (result == CHECK_NOT_MADE) {
    hold_untested(name, texts);
  } else if (result != 0) {
    fail_upload(name, texts);
  } else {
    record_outcome(StageOutcome::INTEGRITY_PASSED);
  }
  return result;
}

int run_stage(const StageTexts& texts, std::span<const ArchiverCommand> commands,
              const std::string& path, const std::string& name) {
  show_progress(texts.status_before);
  int result = run_archiver(texts, commands, path, name);
  if (reports_on()) report_stage(texts.report_stage, result);
  show_progress(texts.status_after);
  return result;
}

}  // namespace

int test_archive_integrity(const std::string& path, const std::string& name) {
  return run_stage(TEST_TEXTS, integrity_test_commands(), path, name);
}

int extract_archive(const std::string& path, const std::string& name) {
  return run_stage(EXTRACT_TEXTS, extraction_commands(), path, name);
}
