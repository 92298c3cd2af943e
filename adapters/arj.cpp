// ARJ: tests, unpacks (flat, as "e" does), packs and comments ARJ archives with arj.
#include "adapters/adapter_mains.hpp"
#include "adapters/archive/archive_reading.hpp"
#include "adapters/archive/packing.hpp"
#include "adapters/common/adapter.hpp"
#include "adapters/common/command_line.hpp"
#include "adapters/common/outcome.hpp"
#include "common/check_status.hpp"

namespace adapters {
namespace {

const CommandForm ARJ_FORMS[] = {
    {Operation::TEST, {"t", WORD_ARCHIVE}},
    {Operation::EXTRACT, {"e", "-y", WORD_ARCHIVE, WORD_TARGET}},
    {Operation::PACK, {"a", "-y", "-e", WORD_ARCHIVE, WORD_FILES}},
    {Operation::COMMENT, {"c", "-y", WORD_ARCHIVE, WORD_Z_COMMENT}},
};

const OutcomeCode ARJ_CODES[] = {
    {Outcome::OK, 0},           {Outcome::WARNING, 1},        {Outcome::NOTHING_TO_DO, 1},
    {Outcome::FAILED, 2},       {Outcome::NOT_POSSIBLE, 2},
    {Outcome::DAMAGED, 3},      {Outcome::WRITE_FAILED, 5},   {Outcome::CANNOT_CREATE, 5},
    {Outcome::NOT_FOUND, 6},    {Outcome::CANNOT_OPEN, 6},    {Outcome::BAD_PARAMETERS, 7},
    {Outcome::NO_MEMORY, 8},    {Outcome::NOT_CHECKED, CHECK_NOT_MADE},
};

Outcome test(const Request& request) { return test_archive(ARJ_FORMAT, request.archive); }

Outcome extract(const Request& request) { return extract_members_safely(ARJ_FORMAT, request.archive, request.target); }

Outcome pack(const Request& request) { return pack_arj(request.archive, request.files); }

Outcome comment(const Request& request) { return comment_arj(request.archive, request.comment); }

const OperationRow ARJ_OPERATIONS[] = {
    {Operation::TEST, test}, {Operation::EXTRACT, extract}, {Operation::PACK, pack}, {Operation::COMMENT, comment}};

}  // namespace
}  // namespace adapters

using namespace adapters;

int adapters::arj_main(int argc, char** argv) { return run_adapter({"ARJ", ARJ_FORMS, ARJ_OPERATIONS, ARJ_CODES}, argc, argv); }
