#pragma once
// The activity log entry of each upload.
#include <string>

// Appends the upload's two-line entry to velmoro.log, control characters in the caller's
// and the upload's names escaped; nothing for "NO_FILES". An entry that cannot be written
// whole ends the run with the error on the screen and on standard error.
void write_log_entry(const std::string& name);
