#pragma once
// The activity log entry of each upload.
#include <cstdint>
#include <string>

// The log's word for a stage's result: OK, FAIL or SKIPPED; "" for a result without one.
std::string stage_result_word(int16_t result);
// The same for the integrity stage, which reads every result but a pass as a failure (a
// rejection, an unknown kind), save a file that had nothing to test: SKIPPED.
std::string integrity_result_word(int16_t result);

// Appends the upload's two-line entry to velmoro.log, control characters in the caller's
// and the upload's names escaped; nothing for "NO_FILES". An entry that cannot be written
// whole ends the run with the error on the screen and on standard error.
void write_log_entry(const std::string& name);
