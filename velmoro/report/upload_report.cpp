#include "velmoro/report/upload_report.hpp"

#include <cstdio>

#include "common/config.hpp"
#include "platform/ascii_case.hpp"
#include "platform/text_file.hpp"
#include "velmoro/report/mail.hpp"
#include "velmoro/report/report_messages.hpp"
#include "velmoro/report/report_stages.hpp"
#include "velmoro/report/stage_reason.hpp"
#include "velmoro/state/console.hpp"
#include "velmoro/tools/error_exit.hpp"

// The error exits leave the cursor below the message and the empty second row.
constexpr int REPORT_ERROR_CURSOR_ROW = 4;

namespace {

std::string g_report_path = REPORT_FILE;  // set by set_report_file_path

// False once any part of this upload's report could not be written: a report with a part
// missing (on a full disk, all of it) is never mailed.
bool report_whole = false;

bool write_and_close(DosFile* file, const std::string& text) {
  bool written = file_write(file, text) && file_flush(file);
  return file_close(file) && written;
}

// The report is not mailed; the log cannot be relied on for that, so the screen and
// standard error say it.
void refuse_mail() {
  const char* const text = "ERROR: VELMORO.SLM could not be written whole; the report was not mailed.";
  show_progress(text);
  std::fputs((std::string(text) + "\n").c_str(), stderr);
}

}  // namespace

void start_report(const std::string& name, uint32_t size) {
  DosFile* file = file_open(report_file_path(), "wt");
  if (!file) fail_run("ERROR: File create failed on VELMORO.SLM!", "", REPORT_ERROR_CURSOR_ROW);
  report_whole = write_and_close(file, report_header(name, size));
}

void report_stage(int stage, int code) {
  DosFile* file = file_open(report_file_path(), "at");
  if (!file) fail_run("ERROR: File open failed on VELMORO.SLM!", "", REPORT_ERROR_CURSOR_ROW);
  report_whole = write_and_close(file, stage_messages(stage, code) + take_reason_messages()) && report_whole;
  if (stage != STAGE_FINAL) return;
  if (report_whole) {
    mail_report();
  } else {
    refuse_mail();
  }
}

const std::string& report_file_path() { return g_report_path; }

void set_report_file_path(const std::string& dos_path) { g_report_path = dos_path; }

bool reports_on() { return lower_ascii(config.mail_reports) == "y"; }
