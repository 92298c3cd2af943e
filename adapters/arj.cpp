// ARJ: tests, unpacks (flat, as "e" does), packs and comments ARJ archives with arj.
#include "adapters/common/adapter.hpp"
#include "adapters/archive/archive_reading.hpp"
#include "adapters/archive/packing.hpp"

namespace adapters {
namespace {

const CommandForm ARJ_FORMS[] = {
    {OP_TEST, {"t", WORD_ARCHIVE}},
    {OP_EXTRACT, {"e", "-y", WORD_ARCHIVE, WORD_TARGET}},
    {OP_PACK, {"a", "-y", "-e", WORD_ARCHIVE, WORD_FILES}},
    {OP_COMMENT, {"c", "-y", WORD_ARCHIVE, WORD_Z_COMMENT}},
};

const OutcomeCode ARJ_CODES[] = {
    {OUTCOME_OK, 0},           {OUTCOME_WARNING, 1},        {OUTCOME_NOTHING_TO_DO, 1},
    {OUTCOME_FAILED, 2},       {OUTCOME_NOT_POSSIBLE, 2},   {OUTCOME_INTERRUPTED, 2},
    {OUTCOME_DAMAGED, 3},      {OUTCOME_WRITE_FAILED, 5},   {OUTCOME_CANNOT_CREATE, 5},
    {OUTCOME_NOT_FOUND, 6},    {OUTCOME_CANNOT_OPEN, 6},    {OUTCOME_BAD_PARAMETERS, 7},
    {OUTCOME_NO_MEMORY, 8},
};

Outcome test(const Request& request) { return test_archive(ARJ_FORMAT, request.archive); }

Outcome extract(const Request& request) { return extract_members_safely(ARJ_FORMAT, request.archive, request.target); }

Outcome pack(const Request& request) { return pack_arj(request.archive, request.files); }

Outcome comment(const Request& request) { return comment_arj(request.archive, request.comment); }

const OperationRow ARJ_OPERATIONS[] = {
    {OP_TEST, test}, {OP_EXTRACT, extract}, {OP_PACK, pack}, {OP_COMMENT, comment}};

}  // namespace
}  // namespace adapters

using namespace adapters;

int main(int argc, char** argv) { return run_adapter({"ARJ", ARJ_FORMS, ARJ_OPERATIONS, ARJ_CODES}, argc, argv); }
