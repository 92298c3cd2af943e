// PKZIP: packs files into a ZIP archive with zip, at its best compression for -ex.
// Authenticity verification (-!) has no counterpart here; it is accepted and ignored.
#include "adapters/common/adapter.hpp"
#include "adapters/archive/packing.hpp"

namespace adapters {
namespace {

const CommandForm PKZIP_FORMS[] = {
    {OP_PACK, {"-ex", WORD_ARCHIVE, WORD_FILES}},
    {OP_PACK, {"-ex", "-!", WORD_ARCHIVE, WORD_FILES}},
};

// A packer that cannot write its archive reports PKZIP's disk-space code.
const OutcomeCode PKZIP_CODES[] = {
    {OUTCOME_OK, 0},            {OUTCOME_DAMAGED, 3},        {OUTCOME_NO_MEMORY, 4},
    {OUTCOME_NOTHING_TO_DO, 12}, {OUTCOME_NOT_FOUND, 13},    {OUTCOME_WRITE_FAILED, 14},
    {OUTCOME_CANNOT_CREATE, 14}, {OUTCOME_BAD_PARAMETERS, 16}, {OUTCOME_CANNOT_OPEN, 18},
    {OUTCOME_INTERRUPTED, 255},  {OUTCOME_FAILED, 3},
};

Outcome pack(const Request& request) { return pack_zip(request.archive, request.files); }

const OperationRow PKZIP_OPERATIONS[] = {{OP_PACK, pack}};

}  // namespace
}  // namespace adapters

using namespace adapters;

int main(int argc, char** argv) {
  return run_adapter({"PKZIP", PKZIP_FORMS, PKZIP_OPERATIONS, PKZIP_CODES}, argc, argv);
}
