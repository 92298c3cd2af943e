#pragma once
// The upload report velmoro.slm that is mailed to the operator.
#include <cstdint>
#include <string>

// The report, in the directory the program was started in.
constexpr const char* REPORT_FILE = "velmoro.slm";

enum ReportStage : int16_t {
  STAGE_REJECT_LIST = 0,
  STAGE_IDENTIFY = 1,
  STAGE_GIF = 2,
  STAGE_INTEGRITY = 3,
  STAGE_EXTRACT = 4,
  STAGE_DATE_TEST = 5,
  STAGE_VIRUS_SCAN = 6,
  STAGE_DESCRIPTION = 7,
  STAGE_REMOVE_LIST = 8,
  STAGE_ADD_FILE = 9,
  STAGE_CONVERSION = 10,
  STAGE_COMMENT = 11,
  STAGE_COMPRESS_LIST = 12,
  STAGE_FINAL = 13,
};

// Creates the report with its header naming the caller, the file and its size.
void start_report(const std::string& name, uint32_t size);
// Appends a stage's outcome; STAGE_FINAL adds the verdict and mails the report.
void report_stage(int stage, int code);
// True when the upload report is written (mail_reports "Y", any case).
bool reports_on();
