// PKPAK: packs files into an ARC archive with arc.
#include "adapters/adapter_mains.hpp"
#include "adapters/archive/packing.hpp"
#include "adapters/common/adapter.hpp"
#include "adapters/common/command_line.hpp"
#include "adapters/common/outcome.hpp"

namespace adapters {
namespace {

const CommandForm PKPAK_FORMS[] = {
    {Operation::PACK, {WORD_ARCHIVE, WORD_FILES}},
};

// Every failure is 1: the DOS program's codes are told apart only by zero and not zero.
const OutcomeCode PKPAK_CODES[] = {{Outcome::OK, 0}, {Outcome::FAILED, 1}};

Outcome pack(const Request& request) { return pack_arc(request.archive, request.files); }

const OperationRow PKPAK_OPERATIONS[] = {{Operation::PACK, pack}};

}  // namespace
}  // namespace adapters

using namespace adapters;

int adapters::pkpak_main(int argc, char** argv) {
  return run_adapter({"PKPAK", PKPAK_FORMS, PKPAK_OPERATIONS, PKPAK_CODES}, argc, argv);
}
