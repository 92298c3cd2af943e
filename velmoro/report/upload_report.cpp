#include "velmoro/report/upload_report.hpp"

#include "common/config.hpp"
#include "platform/ascii_case.hpp"
#include "platform/text_file.hpp"
#include "velmoro/report/mail.hpp"
#include "velmoro/report/report_messages.hpp"
#include "velmoro/report/stage_reason.hpp"
#include "velmoro/tools/error_exit.hpp"

// The error exits leave the cursor below the message and the empty second row.
constexpr int REPORT_ERROR_CURSOR_ROW = 4;

void start_report(const std::string& name, uint32_t size) {
  DosFile* file = file_open(REPORT_FILE, "wt");
  if (!file) fail_run("ERROR: File create failed on VELMORO.SLM!", "", REPORT_ERROR_CURSOR_ROW);
  file_write(file, report_header(name, size));
  file_close(file);
}

void report_stage(int stage, int code) {
  DosFile* file = file_open(REPORT_FILE, "at");
  if (!file) fail_run("ERROR: File open failed on VELMORO.SLM!", "", REPORT_ERROR_CURSOR_ROW);
  // A short write only shortens the mail; the report is never read back.
  file_write(file, stage_messages(stage, code) + take_reason_messages());
  file_close(file);
  if (stage == STAGE_FINAL) mail_report();
}

bool reports_on() { return lower_ascii(config.mail_reports) == "y"; }
