// PAK: reads PAK archives as ARC archives (PAK keeps ARC's layout and methods) with
// nomarch, and packs with arc, whose methods PAK reads. PAK's own crushing and
// distilling methods have no reader here: such members fail as damaged.
#include "adapters/common/adapter.hpp"
#include "adapters/archive/archive_reading.hpp"
#include "adapters/archive/packing.hpp"

namespace adapters {
namespace {

const CommandForm PAK_FORMS[] = {
    {OP_TEST, {"T", WORD_ARCHIVE}},
    {OP_EXTRACT, {"E", "/WA", WORD_ARCHIVE, WORD_TARGET}},
    {OP_PACK, {"A", WORD_ARCHIVE, WORD_FILES}},
};

const OutcomeCode PAK_CODES[] = {
    {OUTCOME_OK, 0},           {OUTCOME_NO_MEMORY, 2},     {OUTCOME_WRITE_FAILED, 7},
    {OUTCOME_CANNOT_CREATE, 7}, {OUTCOME_FAILED, 1},
};

Outcome test(const Request& request) { return test_archive(ARC_FORMAT, request.archive); }

Outcome extract(const Request& request) { return extract_members_safely(ARC_FORMAT, request.archive, request.target); }

Outcome pack(const Request& request) { return pack_arc(request.archive, request.files); }

const OperationRow PAK_OPERATIONS[] = {{OP_TEST, test}, {OP_EXTRACT, extract}, {OP_PACK, pack}};

}  // namespace
}  // namespace adapters

using namespace adapters;

int main(int argc, char** argv) { return run_adapter({"PAK", PAK_FORMS, PAK_OPERATIONS, PAK_CODES}, argc, argv); }
