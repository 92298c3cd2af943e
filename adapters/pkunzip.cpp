// PKUNZIP: tests ZIP archives and unpacks them flat, with unzip.
#include "adapters/common/adapter.hpp"
#include "adapters/archive/archive_reading.hpp"

namespace adapters {
namespace {

const CommandForm PKUNZIP_FORMS[] = {
    {OP_TEST, {"-t", WORD_ARCHIVE}},
    {OP_EXTRACT, {"-o", WORD_ARCHIVE, WORD_TARGET}},
};

const OutcomeCode PKUNZIP_CODES[] = {
    {OUTCOME_OK, 0},           {OUTCOME_WARNING, 1},       {OUTCOME_DAMAGED, 3},
    {OUTCOME_NO_MEMORY, 4},    {OUTCOME_NOT_FOUND, 9},     {OUTCOME_CANNOT_OPEN, 9},
    {OUTCOME_BAD_PARAMETERS, 10}, {OUTCOME_NOTHING_TO_DO, 11}, {OUTCOME_WRITE_FAILED, 50},
    {OUTCOME_CANNOT_CREATE, 50}, {OUTCOME_INTERRUPTED, 255}, {OUTCOME_FAILED, 1},
};

Outcome test(const Request& request) { return test_archive(ZIP_FORMAT, request.archive); }

Outcome extract(const Request& request) { return extract_members_safely(ZIP_FORMAT, request.archive, request.target); }

const OperationRow PKUNZIP_OPERATIONS[] = {{OP_TEST, test}, {OP_EXTRACT, extract}};

}  // namespace
}  // namespace adapters

using namespace adapters;

int main(int argc, char** argv) {
  return run_adapter({"PKUNZIP", PKUNZIP_FORMS, PKUNZIP_OPERATIONS, PKUNZIP_CODES}, argc, argv);
}
