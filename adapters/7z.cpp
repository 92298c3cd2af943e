// 7Z: tests and unpacks (flat) the archives of today's uploads, 7z, RAR, tar, compressed
// tar and single gzip, bzip2 or xz files, told apart by their content.
#include "adapters/adapter_mains.hpp"
#include "adapters/archive/modern_archive.hpp"
#include "adapters/common/adapter.hpp"
#include "adapters/common/command_line.hpp"
#include "adapters/common/outcome.hpp"
#include "common/check_status.hpp"

namespace adapters {
namespace {

const CommandForm SEVENZIP_FORMS[] = {
    {Operation::TEST, {"t", WORD_ARCHIVE}},
    {Operation::EXTRACT, {"x", WORD_ARCHIVE, WORD_TARGET}},
};

// 7-Zip's own codes where they fit: 2 a fatal error, 7 a bad command line, 8 no memory.
const OutcomeCode SEVENZIP_CODES[] = {
    {Outcome::OK, 0},          {Outcome::WARNING, 1},         {Outcome::DAMAGED, 2},
    {Outcome::NOT_FOUND, 2},   {Outcome::CANNOT_OPEN, 2},     {Outcome::BAD_PARAMETERS, 7},
    {Outcome::NO_MEMORY, 8},   {Outcome::WRITE_FAILED, CHECK_NOT_MADE}, {Outcome::CANNOT_CREATE, CHECK_NOT_MADE},
    {Outcome::FAILED, CHECK_NOT_MADE}, {Outcome::NOT_CHECKED, CHECK_NOT_MADE},
};

Outcome test(const Request& request) { return test_modern_archive(request.archive); }

Outcome extract(const Request& request) { return extract_modern_archive(request.archive, request.target); }

const OperationRow SEVENZIP_OPERATIONS[] = {{Operation::TEST, test}, {Operation::EXTRACT, extract}};

}  // namespace
}  // namespace adapters

using namespace adapters;

int adapters::sevenzip_main(int argc, char** argv) {
  return run_adapter({"7Z", SEVENZIP_FORMS, SEVENZIP_OPERATIONS, SEVENZIP_CODES}, argc, argv);
}
