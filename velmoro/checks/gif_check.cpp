#include "velmoro/checks/gif_check.hpp"

#include "common/check_status.hpp"
#include "common/config.hpp"
#include "platform/ascii_case.hpp"
#include "platform/text_file.hpp"
#include "velmoro/checks/gif_header.hpp"
#include "velmoro/report/report_stages.hpp"
#include "velmoro/state/console.hpp"
#include "velmoro/state/run_state.hpp"
#include "velmoro/state/status_table.hpp"
#include "velmoro/state/upload_outcome.hpp"
#include "velmoro/report/stage_reason.hpp"
#include "velmoro/report/upload_report.hpp"
#include "velmoro/tools/dispose.hpp"
#include "velmoro/tools/error_exit.hpp"
#include "velmoro/tools/run_errors.hpp"
#include "velmoro/tools/tool_runner.hpp"

namespace {

RunState& rs = run_state;

// The operator's minimums, then the marker; the first that applies decides.
int check_picture(DosFile* file, int result) {
  if (config.gif_min_width > rs.gif_width || config.gif_min_height > rs.gif_height) {
    record_outcome(StageOutcome::PICTURE_REFUSED,
                   "GIF RESOLUTION IS LESS THAN " + std::to_string(config.gif_min_width) + "x" +
                       std::to_string(config.gif_min_height));
    return GIF_TOO_SMALL;
  }
  if (config.gif_min_colors > rs.gif_colors) {
    record_outcome(StageOutcome::PICTURE_REFUSED,
                   "GIF HAS LESS THAN " + std::to_string(config.gif_min_colors) + " COLORS");
    return GIF_TOO_FEW_COLORS;
  }
  if (!has_giflite_marker(file)) return result;
  rs.gif_lite = 1;
  if (lower_ascii(config.accept_giflite) != "n") return result;
  record_outcome(StageOutcome::PICTURE_REFUSED, "GIFLITE'D FILES ARE NOT BEING ACCEPTED");
  return GIF_LITE_REFUSED;
}

// Reads the picture itself; one too short to hold a header is an invalid header.
int measure_picture(const std::string& path, int result) {
  DosFile* file = file_open(path, "rb");
  if (!file) fail_run("ERROR: Could not find or open GIF file!", "Internal error!", 4);
  result = read_gif_header(file) ? check_picture(file, result) : GIFTEST_HEADER_INVALID;
  file_close(file);
  return result;
}

bool picture_refused(int result) {
  return result == GIF_TOO_SMALL || result == GIF_TOO_FEW_COLORS || result == GIF_LITE_REFUSED;
}

// A refusal was recorded when the picture was measured.
void dispose_picture(const std::string& name, int result) {
  dispose_or_end_run(name, 0, run_error(RunErrorName::NOT_DELETED_AFTER_GIF));
  if (!picture_refused(result)) record_outcome(StageOutcome::INTEGRITY_FAILED);
}

// GIFTEST's "not found" and "unknown error", and a tester that could not run at all, say
// nothing about the picture: it may be sound, so it is held back, never deleted or passed.
bool picture_unchecked(int result) {
  return result == GIFTEST_NOT_FOUND || result == GIFTEST_UNKNOWN_ERROR ||
         result == CHECK_NOT_MADE;
}

void hold_picture(const std::string& name) {
  log_error_line("ERROR: " + name + " could not be tested on this system; the file was not passed.");
  note_stage_reason(name);
  hold_unchecked_or_end_run(name, run_error(RunErrorName::NOT_DELETED_AFTER_GIF));
  record_outcome(StageOutcome::INTEGRITY_NOT_MADE);
}

bool giftest_passed(int result) { return result == GIFTEST_PASSED || result == GIFTEST_PASSED_TOO; }

// A pass becomes 0; a picture not checked is held, any other failure disposed of. Only a
// failure of GIFTEST's own has its words logged: the minimums and the marker are ours.
int settle(int result, const std::string& name, bool giftest_failed) {
  if (giftest_passed(result)) {
    record_outcome(StageOutcome::INTEGRITY_PASSED);
    return 0;
  }
  if (picture_unchecked(result)) {
    hold_picture(name);
  } else {
    if (giftest_failed) note_stage_reason(name);
    dispose_picture(name, result);
  }
  return result;
}

}  // namespace

int test_gif(const std::string& path, const std::string& name) {
  show_progress("Testing GIF and getting image data...");
  int result = run_giftest({path});
  bool giftest_failed = !giftest_passed(result);
  // GIFTEST may have written on the status line.
  blank_after_name();
  if (result != GIFTEST_HEADER_INVALID) result = measure_picture(path, result);
  result = settle(result, name, giftest_failed);
  if (reports_on()) report_stage(STAGE_GIF, result);
  show_progress("GIF testing done.");
  return result;
}
