// PAK: reads PAK archives as ARC archives (PAK keeps ARC's layout and methods) with
// nomarch, and packs with arc, whose methods PAK reads. PAK's own crushing and
// distilling methods have no reader here: such members fail as damaged.
#include "adapters/adapter_mains.hpp"
#include "adapters/archive/archive_reading.hpp"
#include "adapters/archive/packing.hpp"
#include "adapters/common/adapter.hpp"
#include "adapters/common/command_line.hpp"
#include "adapters/common/outcome.hpp"
#include "common/check_status.hpp"

namespace adapters {
namespace {

const CommandForm PAK_FORMS[] = {
    {Operation::TEST, {"T", WORD_ARCHIVE}},
    {Operation::EXTRACT, {"E", "/WA", WORD_ARCHIVE, WORD_TARGET}},
    {Operation::PACK, {"A", WORD_ARCHIVE, WORD_FILES}},
};

const OutcomeCode PAK_CODES[] = {
    {Outcome::OK, 0},           {Outcome::NO_MEMORY, 2},     {Outcome::WRITE_FAILED, 7},
    {Outcome::CANNOT_CREATE, 7}, {Outcome::FAILED, 1},       {Outcome::NOT_CHECKED, CHECK_NOT_MADE},
};

Outcome test(const Request& request) { return test_archive(ARC_FORMAT, request.archive); }

Outcome extract(const Request& request) { return extract_members_safely(ARC_FORMAT, request.archive, request.target); }

Outcome pack(const Request& request) { return pack_arc(request.archive, request.files); }

const OperationRow PAK_OPERATIONS[] = {{Operation::TEST, test}, {Operation::EXTRACT, extract}, {Operation::PACK, pack}};

}  // namespace
}  // namespace adapters

using namespace adapters;

int adapters::pak_main(int argc, char** argv) { return run_adapter({"PAK", PAK_FORMS, PAK_OPERATIONS, PAK_CODES}, argc, argv); }
