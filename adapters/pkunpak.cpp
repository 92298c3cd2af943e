// PKUNPAK: tests ARC archives and unpacks them flat, with nomarch.
#include "adapters/adapter_mains.hpp"
#include "adapters/archive/archive_reading.hpp"
#include "adapters/common/adapter.hpp"
#include "adapters/common/command_line.hpp"
#include "adapters/common/outcome.hpp"
#include "common/check_status.hpp"

namespace adapters {
namespace {

const CommandForm PKUNPAK_FORMS[] = {
    {Operation::TEST, {"-t", WORD_ARCHIVE}},
    {Operation::EXTRACT, {WORD_ARCHIVE, WORD_TARGET}},
};

// Every failure is 1: the DOS program's codes are told apart only by zero and not zero.
const OutcomeCode PKUNPAK_CODES[] = {{Outcome::OK, 0}, {Outcome::FAILED, 1}, {Outcome::NOT_CHECKED, CHECK_NOT_MADE}};

Outcome test(const Request& request) { return test_archive(ARC_FORMAT, request.archive); }

Outcome extract(const Request& request) { return extract_members_safely(ARC_FORMAT, request.archive, request.target); }

const OperationRow PKUNPAK_OPERATIONS[] = {{Operation::TEST, test}, {Operation::EXTRACT, extract}};

}  // namespace
}  // namespace adapters

using namespace adapters;

int adapters::pkunpak_main(int argc, char** argv) {
  return run_adapter({"PKUNPAK", PKUNPAK_FORMS, PKUNPAK_OPERATIONS, PKUNPAK_CODES}, argc, argv);
}
