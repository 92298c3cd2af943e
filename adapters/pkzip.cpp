// PKZIP: packs files into a ZIP archive with zip, at its best compression for -ex.
// Authenticity verification (-!) has no counterpart here; it is accepted and ignored.
#include "adapters/adapter_mains.hpp"
#include "adapters/archive/packing.hpp"
#include "adapters/common/adapter.hpp"
#include "adapters/common/command_line.hpp"
#include "adapters/common/outcome.hpp"

namespace adapters {
namespace {

const CommandForm PKZIP_FORMS[] = {
    {Operation::PACK, {"-ex", WORD_ARCHIVE, WORD_FILES}},
    {Operation::PACK, {"-ex", "-!", WORD_ARCHIVE, WORD_FILES}},
};

// A packer that cannot write its archive reports PKZIP's disk-space code.
const OutcomeCode PKZIP_CODES[] = {
    {Outcome::OK, 0},            {Outcome::DAMAGED, 3},        {Outcome::NO_MEMORY, 4},
    {Outcome::NOTHING_TO_DO, 12}, {Outcome::NOT_FOUND, 13},    {Outcome::WRITE_FAILED, 14},
    {Outcome::CANNOT_CREATE, 14}, {Outcome::BAD_PARAMETERS, 16}, {Outcome::CANNOT_OPEN, 18},
    {Outcome::FAILED, 3},
};

Outcome pack(const Request& request) { return pack_zip(request.archive, request.files); }

const OperationRow PKZIP_OPERATIONS[] = {{Operation::PACK, pack}};

}  // namespace
}  // namespace adapters

using namespace adapters;

int adapters::pkzip_main(int argc, char** argv) {
  return run_adapter({"PKZIP", PKZIP_FORMS, PKZIP_OPERATIONS, PKZIP_CODES}, argc, argv);
}
