#pragma once
// What an adapter's work came to, and the tables that turn it into exit codes: a Debian
// tool's exit code becomes an outcome, and an outcome becomes the DOS program's own code.
#include <span>

namespace adapters {

enum class Outcome {
  OK,
  WARNING,         // done, but a member was skipped or had a minor fault
  BAD_PARAMETERS,  // a command line the DOS program does not take
  NOT_FOUND,       // the archive named is missing
  DAMAGED,         // bad header or CRC, truncated, unsafe member, over a limit
  NO_MEMORY,
  WRITE_FAILED,    // disk full or a file could not be written
  CANNOT_CREATE,   // the output archive could not be created
  CANNOT_OPEN,     // an input file could not be opened or read
  NOTHING_TO_DO,   // no files to pack
  INTERRUPTED,     // Ctrl-C or a termination signal
  NOT_POSSIBLE,    // no tool on this system does this
  FAILED,          // the Debian tool is missing, hung or ended abnormally
  NOT_CHECKED,     // a test or unpacking could not be made here: the archive may be sound
};

// One row of a DOS program's code table.
struct OutcomeCode {
  Outcome outcome;
  int code;
};

// One row of a Debian tool's code table: exit codes first to last mean the outcome.
struct ToolCode {
  int first;
  int last;
  Outcome outcome;
};

// A test's or unpacking's outcome as the board must take it: a fault of the host rather
// than of the archive (the tool missing, hung, crashed or out of memory, a file the host
// would not open or write) leaves the archive possibly sound, so the check counts as not
// made, never as damage.
Outcome check_made_or_not(Outcome outcome);

// The DOS program's code for the outcome; an outcome without a row takes the row of
// Outcome::FAILED, and a table without that row gives 1.
int dos_exit_code(std::span<const OutcomeCode> table, Outcome outcome);
// The outcome of a Debian tool's exit code; a code without a row is Outcome::FAILED.
Outcome tool_code_outcome(std::span<const ToolCode> table, int code);
// A short English name of the outcome, for messages.
const char* outcome_text(Outcome outcome);

}  // namespace adapters
