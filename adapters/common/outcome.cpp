#include "adapters/common/outcome.hpp"

namespace adapters {

namespace {

struct OutcomeName {
  Outcome outcome;
  const char* text;
};

const OutcomeName OUTCOME_NAMES[] = {
    {OUTCOME_OK, "done"},
    {OUTCOME_WARNING, "done with warnings"},
    {OUTCOME_BAD_PARAMETERS, "command line not accepted"},
    {OUTCOME_NOT_FOUND, "archive not found"},
    {OUTCOME_DAMAGED, "archive damaged or unsafe"},
    {OUTCOME_NO_MEMORY, "out of memory"},
    {OUTCOME_WRITE_FAILED, "write failed"},
    {OUTCOME_CANNOT_CREATE, "archive could not be created"},
    {OUTCOME_CANNOT_OPEN, "file could not be opened"},
    {OUTCOME_NOTHING_TO_DO, "no files to pack"},
    {OUTCOME_INTERRUPTED, "interrupted"},
    {OUTCOME_NOT_POSSIBLE, "not possible on this system"},
    {OUTCOME_FAILED, "tool failed"},
};

}  // namespace

int dos_exit_code(std::span<const OutcomeCode> table, Outcome outcome) {
  for (const OutcomeCode& row : table) {
    if (row.outcome == outcome) return row.code;
  }
  for (const OutcomeCode& row : table) {
    if (row.outcome == OUTCOME_FAILED) return row.code;
  }
  return 1;
}

Outcome tool_code_outcome(std::span<const ToolCode> table, int code) {
  for (const ToolCode& row : table) {
    if (code >= row.first && code <= row.last) return row.outcome;
  }
  return OUTCOME_FAILED;
}

const char* outcome_text(Outcome outcome) {
  for (const OutcomeName& row : OUTCOME_NAMES) {
    if (row.outcome == outcome) return row.text;
  }
  return "unknown outcome";
}

}  // namespace adapters
