// ZOO: tests ZOO archives with lsar and unpacks them with unar (both from the unar
// package, when it is installed). unar keeps stored directories; the unpacking flattens
// them. No Debian tool packs ZOO archives: "-add" packs with our own LZW packer.
#include "adapters/adapter_mains.hpp"
#include "adapters/archive/archive_reading.hpp"
#include "adapters/archive/zoo_packing.hpp"
#include "adapters/common/adapter.hpp"
#include "adapters/common/command_line.hpp"
#include "adapters/common/outcome.hpp"
#include "common/check_status.hpp"

namespace adapters {
namespace {

// ZOO names no target: it unpacks into the current directory.
const CommandForm ZOO_FORMS[] = {
    {Operation::TEST, {"-test", WORD_ARCHIVE}},
    {Operation::EXTRACT, {"-extract", WORD_ARCHIVE}},
    {Operation::PACK, {"-add", WORD_ARCHIVE, WORD_FILES}},
};

// Every failure is 1: the DOS program's codes are told apart only by zero and not zero.
const OutcomeCode ZOO_CODES[] = {{Outcome::OK, 0}, {Outcome::FAILED, 1}, {Outcome::NOT_CHECKED, CHECK_NOT_MADE}};

Outcome test(const Request& request) { return test_archive(ZOO_FORMAT, request.archive); }

Outcome extract(const Request& request) { return extract_members_safely(ZOO_FORMAT, request.archive, "."); }

Outcome pack(const Request& request) { return pack_zoo(request.archive, request.files); }

const OperationRow ZOO_OPERATIONS[] = {{Operation::TEST, test}, {Operation::EXTRACT, extract}, {Operation::PACK, pack}};

}  // namespace
}  // namespace adapters

using namespace adapters;

int adapters::zoo_main(int argc, char** argv) { return run_adapter({"ZOO", ZOO_FORMS, ZOO_OPERATIONS, ZOO_CODES}, argc, argv); }
