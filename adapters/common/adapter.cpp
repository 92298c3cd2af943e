#include "adapters/common/adapter.hpp"

#include "adapters/common/adapter_info.hpp"
#include "adapters/common/host_tool.hpp"
#include "adapters/common/messages.hpp"
#include "adapters/common/settings.hpp"
#include "common/check_status.hpp"

namespace adapters {

namespace {

std::string joined(const std::vector<std::string>& words) {
  std::string tail;
  for (const std::string& word : words) tail += (tail.empty() ? "" : " ") + word;
  return tail;
}

Outcome run_operation(const Adapter& adapter, const Request& request) {
  for (const OperationRow& row : adapter.operations) {
    if (row.operation == request.operation) return row.run(request);
  }
  // An operation that a form names but no row carries out ends like a refused command line.
  return Outcome::BAD_PARAMETERS;
}

}  // namespace

int run_adapter(const Adapter& adapter, int argc, char** argv) {
  if (answer_info_request(argc, argv, adapter.name, forms_usage(adapter.name, adapter.forms))) return 0;
  set_program_name(adapter.name);
  install_interrupt_handlers();
  load_adapter_settings(adapter_settings_path());
  std::vector<std::string> words = tail_words(argc, argv);
  Request request;
  Outcome outcome = Outcome::BAD_PARAMETERS;
  if (match_command(adapter.forms, words, request)) {
    outcome = run_operation(adapter, request);
  } else {
    note("command line not accepted: " + joined(words));
  }
  if (interrupted()) outcome = Outcome::INTERRUPTED;
  // The last line is what velmoro shows the operator as the reason: the cause the adapter
  // found first, then what it made of it, so that a cut line still names the cause.
  if (outcome != Outcome::OK) {
    std::string cause = last_note();
    note(cause.empty() ? std::string(outcome_text(outcome)) : cause + "; " + outcome_text(outcome));
  }
  // A signal meant for the board, or an interrupted tool, says nothing about the archive:
  // whatever the DOS program answers to a Ctrl-Break, the check was not made.
  if (outcome == Outcome::INTERRUPTED) return CHECK_NOT_MADE;
  return dos_exit_code(adapter.codes, outcome);
}

}  // namespace adapters
