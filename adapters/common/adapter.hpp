#pragma once
// The frame every adapter's main runs in: settings, the command tail, the operation and
// the DOS program's exit code.
#include <span>

#include "adapters/common/command_line.hpp"
#include "adapters/common/outcome.hpp"

namespace adapters {

struct OperationRow {
  Operation operation;
  Outcome (*run)(const Request& request);
};

struct Adapter {
  const char* name;                          // the DOS program's name, for messages
  std::span<const CommandForm> forms;        // the command lines it accepts
  std::span<const OperationRow> operations;  // what each operation does
  std::span<const OutcomeCode> codes;        // the DOS program's exit codes
};

// Loads the settings, matches the command tail against the forms, runs the operation and
// returns the DOS program's exit code for the outcome. A tail no form takes gets the
// code of Outcome::BAD_PARAMETERS; an interrupted adapter or tool gives CHECK_NOT_MADE.
int run_adapter(const Adapter& adapter, int argc, char** argv);

}  // namespace adapters
