// LHA: tests and unpacks LZH archives with lhasa, after their headers have been checked
// (lhasa passes data that holds no archive). No Debian tool packs LZH archives, so they
// are packed here, with -lh5- in level-1 headers as DOS LHA 2 writes them.
#include "adapters/adapter_mains.hpp"

#include "adapters/archive/archive_reading.hpp"
#include "adapters/archive/lzh_writer.hpp"
#include "adapters/archive/pack_start.hpp"
#include "adapters/common/adapter.hpp"
#include "adapters/common/command_line.hpp"
#include "adapters/common/outcome.hpp"
#include "common/check_status.hpp"

namespace adapters {
namespace {

const CommandForm LHA_FORMS[] = {
    {Operation::TEST, {"t", "-m", "/n2", WORD_ARCHIVE}},
    {Operation::EXTRACT, {"e", "/n2", WORD_ARCHIVE, WORD_TARGET}},
    {Operation::PACK, {"a", "/n2", WORD_ARCHIVE, WORD_FILES}},
};

const OutcomeCode LHA_CODES[] = {
    {Outcome::OK, 0},           {Outcome::WARNING, 1},         {Outcome::DAMAGED, 1},
    {Outcome::WRITE_FAILED, 1}, {Outcome::NOTHING_TO_DO, 1},   {Outcome::CANNOT_CREATE, 3},
    {Outcome::FAILED, 2},       {Outcome::NOT_CHECKED, CHECK_NOT_MADE},
};

Outcome test(const Request& request) { return test_archive(LZH_FORMAT, request.archive); }

Outcome extract(const Request& request) { return extract_members_safely(LZH_FORMAT, request.archive, request.target); }

// A new archive only: adding to an existing one is not done here.
Outcome pack(const Request& request) {
  PackStart start;
  Outcome outcome = start_packing(request.archive, request.files, ExistingArchive::REFUSED, start);
  return outcome == Outcome::OK ? write_lzh_archive(start.archive, start.files) : outcome;
}

const OperationRow LHA_OPERATIONS[] = {{Operation::TEST, test}, {Operation::EXTRACT, extract}, {Operation::PACK, pack}};

}  // namespace
}  // namespace adapters

using namespace adapters;

int adapters::lha_main(int argc, char** argv) { return run_adapter({"LHA", LHA_FORMS, LHA_OPERATIONS, LHA_CODES}, argc, argv); }
