#pragma once
// The errors that end a run and are raised in more than one place or need their own log
// text, by name: each one's screen lines, cursor row and log line in one table.
#include "velmoro/tools/error_exit.hpp"

enum class RunErrorName {
  LOG_NOT_OPENED,             // the log itself is what failed: nothing is logged
  LOG_NOT_WRITTEN,            // ... likewise
  REJECTED_NOT_DELETED,       // a rejected or refused upload could not be disposed of
  LISTED_NOT_DELETED,         // the same for one named in REJECT.DAT
  NOT_DELETED_AFTER_SCAN,     // an infected upload could not be disposed of
  NOT_DELETED_AFTER_GIF,      // a damaged picture ...
  NOT_DELETED_AFTER_TEST,     // an archive that failed its test in place ...
  NOT_DELETED_AFTER_EXTRACT,  // an archive that failed its unpacking ...
  JOURNAL_NOT_DELETED,        // VELMORO.JNL outlived its conversion
};

const RunError& run_error(RunErrorName name);
[[noreturn]] void fail_run(RunErrorName name);
