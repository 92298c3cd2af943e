// SQZ: no tool on this system reads or writes SQZ archives. The adapter still answers
// with SQZ's own codes where they fit: a missing archive cannot be opened and an archive
// cannot be created. An existing archive cannot be tested or unpacked here, which says
// nothing about the archive: that is the code for a check not made.
#include "adapters/adapter_mains.hpp"
#include "adapters/common/adapter.hpp"
#include "adapters/common/command_line.hpp"
#include "adapters/common/dos_files.hpp"
#include "adapters/common/messages.hpp"
#include "adapters/common/outcome.hpp"
#include "common/check_status.hpp"

namespace adapters {
namespace {

const CommandForm SQZ_FORMS[] = {
    {Operation::TEST, {"t", WORD_ARCHIVE}},
    {Operation::EXTRACT, {"e", WORD_ARCHIVE, WORD_TARGET}},
    {Operation::PACK, {"a", WORD_ARCHIVE, WORD_FILES}},
};

const OutcomeCode SQZ_CODES[] = {
    {Outcome::OK, 0},          {Outcome::NOT_FOUND, 7},       {Outcome::NOTHING_TO_DO, 8},
    {Outcome::CANNOT_CREATE, 11}, {Outcome::BAD_PARAMETERS, 22},
    {Outcome::NOT_POSSIBLE, 25}, {Outcome::FAILED, 25},       {Outcome::NOT_CHECKED, CHECK_NOT_MADE},
};

Outcome read(const Request& request) {
  if (!is_host_file(absolute_host_path(request.archive))) {
    note("archive not found: " + request.archive);
    return Outcome::NOT_FOUND;
  }
  note("SQZ archives cannot be read on this system: no SQZ tool exists for it");
  return Outcome::NOT_CHECKED;
}

Outcome pack(const Request& request) {
  if (expand_file_argument(request.files).empty()) {
    note("no files to pack: " + request.files);
    return Outcome::NOTHING_TO_DO;
  }
  note("SQZ archives cannot be made on this system: no SQZ tool exists for it");
  return Outcome::CANNOT_CREATE;
}

const OperationRow SQZ_OPERATIONS[] = {{Operation::TEST, read}, {Operation::EXTRACT, read}, {Operation::PACK, pack}};

}  // namespace
}  // namespace adapters

using namespace adapters;

int adapters::sqz_main(int argc, char** argv) { return run_adapter({"SQZ", SQZ_FORMS, SQZ_OPERATIONS, SQZ_CODES}, argc, argv); }
