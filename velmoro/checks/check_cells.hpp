#pragma once
// What the content checks share: their refusal cells on the status table, the report
// switch and the results of an upload they throw out.
#include <string>

// Column of a check's own message cell and of the final column's "FAILED".
constexpr int REFUSAL_COLUMN = 14;
constexpr int FINAL_FAILED_COLUMN = 68;

// Screen mode only: the message at column 14 in light green, "FAILED" at 68 in light red,
// then the next table row with the cursor at its start.
void show_refusal(const std::string& message);
// True when the upload report is written (mail_reports "Y", any case).
bool reports_on();
// The results of an upload that the reject list or the date test threw out.
void mark_rejected();
