#pragma once
// A failed stage's reason, in the tool's own words, for the log and the report.
#include <string>

// Logs the last tool's reason as "ERROR: NAME: reason", before the upload's entry, and
// keeps it for the stage's report messages; nothing when the tool gave none.
void note_stage_reason(const std::string& name);
// The kept reason as a report message, then forgotten; "" when none is kept.
std::string take_reason_messages();
