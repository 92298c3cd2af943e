#pragma once
// The upload report velmoro.slm that is mailed to the operator.
#include <cstdint>
#include <string>

// The report, in the directory the program was started in.
constexpr const char* REPORT_FILE = "velmoro.slm";
// Where the report is written: REPORT_FILE, unless an in-process run keeps it apart until
// it is mailed (a DOS path of its own).
const std::string& report_file_path();
void set_report_file_path(const std::string& dos_path);

// Creates the report with its header naming the caller, the file and its size.
void start_report(const std::string& name, uint32_t size);
// Appends a stage's outcome; STAGE_FINAL adds the verdict and mails the report, unless a
// part of it could not be written: then it says so on the screen and standard error.
void report_stage(int stage, int code);
// True when the upload report is written (mail_reports "Y", any case).
bool reports_on();
