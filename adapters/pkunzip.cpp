// PKUNZIP: tests ZIP archives and unpacks them flat, with unzip.
#include "adapters/adapter_mains.hpp"
#include "adapters/archive/archive_reading.hpp"
#include "adapters/common/adapter.hpp"
#include "adapters/common/command_line.hpp"
#include "adapters/common/outcome.hpp"
#include "common/check_status.hpp"

namespace adapters {
namespace {

const CommandForm PKUNZIP_FORMS[] = {
    {Operation::TEST, {"-t", WORD_ARCHIVE}},
    {Operation::EXTRACT, {"-o", WORD_ARCHIVE, WORD_TARGET}},
};

const OutcomeCode PKUNZIP_CODES[] = {
    {Outcome::OK, 0},           {Outcome::WARNING, 1},       {Outcome::DAMAGED, 3},
    {Outcome::NO_MEMORY, 4},    {Outcome::NOT_FOUND, 9},     {Outcome::CANNOT_OPEN, 9},
    {Outcome::BAD_PARAMETERS, 10}, {Outcome::NOTHING_TO_DO, 11}, {Outcome::WRITE_FAILED, 50},
    {Outcome::CANNOT_CREATE, 50}, {Outcome::FAILED, 1},
    {Outcome::NOT_CHECKED, CHECK_NOT_MADE},
};

Outcome test(const Request& request) { return test_archive(ZIP_FORMAT, request.archive); }

Outcome extract(const Request& request) { return extract_members_safely(ZIP_FORMAT, request.archive, request.target); }

const OperationRow PKUNZIP_OPERATIONS[] = {{Operation::TEST, test}, {Operation::EXTRACT, extract}};

}  // namespace
}  // namespace adapters

using namespace adapters;

int adapters::pkunzip_main(int argc, char** argv) {
  return run_adapter({"PKUNZIP", PKUNZIP_FORMS, PKUNZIP_OPERATIONS, PKUNZIP_CODES}, argc, argv);
}
