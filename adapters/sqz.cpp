// SQZ: no tool on this system reads or writes SQZ archives. The adapter still answers
// with SQZ's own codes: a missing archive cannot be opened, an existing one is of a type
// that cannot be handled here, and an archive cannot be created.
#include "adapters/common/adapter.hpp"
#include "adapters/common/dos_files.hpp"
#include "adapters/common/messages.hpp"

namespace adapters {
namespace {

const CommandForm SQZ_FORMS[] = {
    {OP_TEST, {"t", WORD_ARCHIVE}},
    {OP_EXTRACT, {"e", WORD_ARCHIVE, WORD_TARGET}},
    {OP_PACK, {"a", WORD_ARCHIVE, WORD_FILES}},
};

const OutcomeCode SQZ_CODES[] = {
    {OUTCOME_OK, 0},          {OUTCOME_NOT_FOUND, 7},       {OUTCOME_NOTHING_TO_DO, 8},
    {OUTCOME_CANNOT_CREATE, 11}, {OUTCOME_BAD_PARAMETERS, 22}, {OUTCOME_INTERRUPTED, 24},
    {OUTCOME_NOT_POSSIBLE, 25}, {OUTCOME_FAILED, 25},
};

Outcome read(const Request& request) {
  if (!is_host_file(absolute_host_path(request.archive))) {
    note("archive not found: " + request.archive);
    return OUTCOME_NOT_FOUND;
  }
  note("SQZ archives cannot be read on this system: no SQZ tool exists for it");
  return OUTCOME_NOT_POSSIBLE;
}

Outcome pack(const Request& request) {
  if (expand_file_argument(request.files).empty()) {
    note("no files to pack: " + request.files);
    return OUTCOME_NOTHING_TO_DO;
  }
  note("SQZ archives cannot be made on this system: no SQZ tool exists for it");
  return OUTCOME_CANNOT_CREATE;
}

const OperationRow SQZ_OPERATIONS[] = {{OP_TEST, read}, {OP_EXTRACT, read}, {OP_PACK, pack}};

}  // namespace
}  // namespace adapters

using namespace adapters;

int main(int argc, char** argv) { return run_adapter({"SQZ", SQZ_FORMS, SQZ_OPERATIONS, SQZ_CODES}, argc, argv); }
