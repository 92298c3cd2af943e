#include "adapters/common/outcome.hpp"

namespace adapters {

namespace {

struct OutcomeName {
  Outcome outcome;
  const char* text;
};

const OutcomeName OUTCOME_NAMES[] = {
    {Outcome::OK, "done"},
    {Outcome::WARNING, "done with warnings"},
    {Outcome::BAD_PARAMETERS, "command line not accepted"},
    {Outcome::NOT_FOUND, "archive not found"},
    {Outcome::DAMAGED, "archive damaged or unsafe"},
    {Outcome::NO_MEMORY, "out of memory"},
    {Outcome::WRITE_FAILED, "write failed"},
    {Outcome::CANNOT_CREATE, "archive could not be created"},
    {Outcome::CANNOT_OPEN, "file could not be opened"},
    {Outcome::NOTHING_TO_DO, "no files to pack"},
    {Outcome::INTERRUPTED, "interrupted"},
    {Outcome::NOT_POSSIBLE, "not possible on this system"},
    {Outcome::FAILED, "tool failed"},
    {Outcome::NOT_CHECKED, "the archive could not be checked on this system"},
};

}  // namespace

int dos_exit_code(std::span<const OutcomeCode> table, Outcome outcome) {
  for (const OutcomeCode& row : table) {
    if (row.outcome == outcome) return row.code;
  }
  for (const OutcomeCode& row : table) {
    if (row.outcome == Outcome::FAILED) return row.code;
  }
  return 1;
}

Outcome tool_code_outcome(std::span<const ToolCode> table, int code) {
  for (const ToolCode& row : table) {
    if (code >= row.first && code <= row.last) return row.outcome;
  }
  return Outcome::FAILED;
}

const char* outcome_text(Outcome outcome) {
  for (const OutcomeName& row : OUTCOME_NAMES) {
    if (row.outcome == outcome) return row.text;
  }
  return "unknown outcome";
}

namespace {

const Outcome HOST_FAULTS[] = {Outcome::FAILED, Outcome::WRITE_FAILED, Outcome::CANNOT_CREATE, Outcome::CANNOT_OPEN,
                               Outcome::NO_MEMORY};

}  // namespace

Outcome check_made_or_not(Outcome outcome) {
  for (Outcome fault : HOST_FAULTS) {
    if (outcome == fault) return Outcome::NOT_CHECKED;
  }
  return outcome;
}

}  // namespace adapters
