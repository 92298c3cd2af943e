// TDCHECK: checks a Teledisk (TD0) disk image; 0 sound, 1 damaged, 2 not found, and the
// code for a check not made when the host would not let an existing image be read.
#include "adapters/adapter_mains.hpp"
#include "adapters/archive/td0_check.hpp"
#include "adapters/common/adapter.hpp"
#include "adapters/common/command_line.hpp"
#include "adapters/common/dos_files.hpp"
#include "adapters/common/messages.hpp"
#include "adapters/common/outcome.hpp"
#include "common/check_status.hpp"

namespace adapters {
namespace {

const CommandForm TDCHECK_FORMS[] = {
    {Operation::CHECK, {WORD_ARCHIVE}},
};

const OutcomeCode TDCHECK_CODES[] = {
    {Outcome::OK, 0},       {Outcome::DAMAGED, 1},        {Outcome::NOT_FOUND, 2},
    {Outcome::BAD_PARAMETERS, 3}, {Outcome::FAILED, 1},  {Outcome::NOT_CHECKED, CHECK_NOT_MADE},
};

struct CheckOutcome {
  ImageCheck check;
  Outcome outcome;
};

const CheckOutcome CHECK_OUTCOMES[] = {
    {ImageCheck::SOUND, Outcome::OK},
    {ImageCheck::DAMAGED, Outcome::DAMAGED},
    {ImageCheck::UNREADABLE, Outcome::NOT_FOUND},
    {ImageCheck::NOT_READ, Outcome::NOT_CHECKED},
};

Outcome check(const Request& request) {
  std::string problem;
  ImageCheck result = check_td0_image(absolute_host_path(request.archive), problem);
  if (result != ImageCheck::SOUND) note(problem);
  for (const CheckOutcome& row : CHECK_OUTCOMES) {
    if (row.check == result) return row.outcome;
  }
  return Outcome::FAILED;
}

const OperationRow TDCHECK_OPERATIONS[] = {{Operation::CHECK, check}};

}  // namespace
}  // namespace adapters

using namespace adapters;

int adapters::tdcheck_main(int argc, char** argv) {
  return run_adapter({"TDCHECK", TDCHECK_FORMS, TDCHECK_OPERATIONS, TDCHECK_CODES}, argc, argv);
}
