// TDCHECK: checks a Teledisk (TD0) disk image; 0 sound, 1 damaged, 2 unreadable.
#include "adapters/common/adapter.hpp"
#include "adapters/common/dos_files.hpp"
#include "adapters/common/messages.hpp"
#include "adapters/archive/td0_check.hpp"

namespace adapters {
namespace {

const CommandForm TDCHECK_FORMS[] = {
    {OP_CHECK, {WORD_ARCHIVE}},
};

const OutcomeCode TDCHECK_CODES[] = {
    {OUTCOME_OK, 0},       {OUTCOME_DAMAGED, 1},        {OUTCOME_NOT_FOUND, 2},
    {OUTCOME_BAD_PARAMETERS, 3}, {OUTCOME_FAILED, 1},
};

struct CheckOutcome {
  ImageCheck check;
  Outcome outcome;
};

const CheckOutcome CHECK_OUTCOMES[] = {
    {IMAGE_SOUND, OUTCOME_OK},
    {IMAGE_DAMAGED, OUTCOME_DAMAGED},
    {IMAGE_UNREADABLE, OUTCOME_NOT_FOUND},
};

Outcome check(const Request& request) {
  std::string problem;
  ImageCheck result = check_td0_image(absolute_host_path(request.archive), problem);
  if (result != IMAGE_SOUND) note(problem);
  for (const CheckOutcome& row : CHECK_OUTCOMES) {
    if (row.check == result) return row.outcome;
  }
  return OUTCOME_FAILED;
}

const OperationRow TDCHECK_OPERATIONS[] = {{OP_CHECK, check}};

}  // namespace
}  // namespace adapters

using namespace adapters;

int main(int argc, char** argv) {
  return run_adapter({"TDCHECK", TDCHECK_FORMS, TDCHECK_OPERATIONS, TDCHECK_CODES}, argc, argv);
}
