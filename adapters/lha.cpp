// LHA: tests and unpacks LZH archives with lhasa, after their headers have been checked
// (lhasa passes data that holds no archive). No Debian tool packs LZH archives.
#include "adapters/common/adapter.hpp"
#include "adapters/common/archive_reading.hpp"
#include "adapters/common/messages.hpp"

namespace {

const CommandForm LHA_FORMS[] = {
    {OP_TEST, {"t", "-m", "/n2", WORD_ARCHIVE}},
    {OP_EXTRACT, {"e", "/n2", WORD_ARCHIVE, WORD_TARGET}},
    {OP_PACK, {"a", "/n2", WORD_ARCHIVE, WORD_FILES}},
};

const OutcomeCode LHA_CODES[] = {
    {OUTCOME_OK, 0},           {OUTCOME_WARNING, 1},         {OUTCOME_DAMAGED, 1},
    {OUTCOME_WRITE_FAILED, 1}, {OUTCOME_NOTHING_TO_DO, 1},   {OUTCOME_CANNOT_CREATE, 3},
    {OUTCOME_FAILED, 2},
};

Outcome test(const Request& request) { return test_archive(LZH_FORMAT, request.archive); }

Outcome extract(const Request& request) { return extract_members_safely(LZH_FORMAT, request.archive, request.target); }

Outcome pack(const Request&) {
  note("LZH archives cannot be made on this system: Debian has no LZH packer");
  return OUTCOME_NOT_POSSIBLE;
}

const OperationRow LHA_OPERATIONS[] = {{OP_TEST, test}, {OP_EXTRACT, extract}, {OP_PACK, pack}};

}  // namespace

int main(int argc, char** argv) { return run_adapter({"LHA", LHA_FORMS, LHA_OPERATIONS, LHA_CODES}, argc, argv); }
