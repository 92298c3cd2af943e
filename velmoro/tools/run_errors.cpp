#include "velmoro/tools/run_errors.hpp"

#include <iterator>

namespace {

constexpr const char* DELETE_FAILED = "ERROR: Attempt to delete file failed!";
constexpr const char* REJECTED = "ERROR: Could not delete rejected file!";

struct NamedRunError {
  RunErrorName name;
  RunError error;
};

// Indexed by RunErrorName.
const NamedRunError RUN_ERRORS[] = {
    {RunErrorName::LOG_NOT_OPENED,
     {"ERROR: Log file open failed!", "Internal error!", 4, ErrorLog::NOTHING}},
    {RunErrorName::LOG_NOT_WRITTEN,
     {"ERROR: Log file write failed!", "The disk may be full.", 4, ErrorLog::NOTHING}},
    {RunErrorName::REJECTED_NOT_DELETED, {REJECTED, "", 3}},
    {RunErrorName::LISTED_NOT_DELETED, {REJECTED, "", 4}},
    {RunErrorName::NOT_DELETED_AFTER_SCAN,
     {DELETE_FAILED, "After virus scan.", 4, ErrorLog::OWN_TEXT,
      "ERROR: Attempt to delete file failed!  After virus scan."}},
    {RunErrorName::NOT_DELETED_AFTER_GIF,
     {DELETE_FAILED, "After GIF integrity test.", 4, ErrorLog::OWN_TEXT,
      "ERROR: Attempt to delete file failed!  After GIF integ test."}},
    {RunErrorName::NOT_DELETED_AFTER_TEST,
     {DELETE_FAILED, "After integrity test.", 4, ErrorLog::OWN_TEXT,
      "ERROR: Attempt to delete file failed!  After integ test."}},
    {RunErrorName::NOT_DELETED_AFTER_EXTRACT,
     {DELETE_FAILED, "After decompression/testing.", 4, ErrorLog::OWN_TEXT,
      "ERROR: Attempt to delete file failed!  After decomp/testing."}},
    {RunErrorName::JOURNAL_NOT_DELETED, {"ERROR: Could not delete VELMORO.JNL!", "", 3}},
};

static_assert(std::size(RUN_ERRORS) == static_cast<size_t>(RunErrorName::JOURNAL_NOT_DELETED) + 1);

}  // namespace

const RunError& run_error(RunErrorName name) {
  return RUN_ERRORS[static_cast<size_t>(name)].error;
}

void fail_run(RunErrorName name) { fail_run(run_error(name)); }
