// RECOM: replaces a ZIP archive's comment with the bytes of a file ("-s FILE archive"),
// or strips it ("archive"); 0 done, 1 bad command line, 2 archive missing or not a ZIP,
// 3 comment file missing or not usable, 4 the archive could not be rewritten.
#include "adapters/adapter_mains.hpp"
#include "adapters/archive/zip_comment.hpp"
#include "adapters/common/adapter.hpp"
#include "adapters/common/command_line.hpp"
#include "adapters/common/dos_files.hpp"
#include "adapters/common/messages.hpp"
#include "adapters/common/outcome.hpp"

namespace adapters {
namespace {

const CommandForm RECOM_FORMS[] = {
    {Operation::COMMENT, {"-s", WORD_COMMENT, WORD_ARCHIVE}},
    {Operation::COMMENT, {WORD_ARCHIVE}},
};

const OutcomeCode RECOM_CODES[] = {
    {Outcome::OK, 0},          {Outcome::BAD_PARAMETERS, 1}, {Outcome::NOT_FOUND, 2},
    {Outcome::DAMAGED, 2},     {Outcome::CANNOT_OPEN, 3},    {Outcome::WRITE_FAILED, 4},
    {Outcome::FAILED, 4},
};

Outcome comment(const Request& request) {
  std::string bytes;
  if (!request.comment.empty() && !read_comment_file(absolute_host_path(request.comment), bytes)) {
    note("comment file not found: " + request.comment);
    return Outcome::CANNOT_OPEN;
  }
  return set_zip_comment(absolute_host_path(request.archive), bytes);
}

const OperationRow RECOM_OPERATIONS[] = {{Operation::COMMENT, comment}};

}  // namespace
}  // namespace adapters

using namespace adapters;

int adapters::recom_main(int argc, char** argv) {
  return run_adapter({"RECOM", RECOM_FORMS, RECOM_OPERATIONS, RECOM_CODES}, argc, argv);
}
