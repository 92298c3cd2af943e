// A run-ending error's log line follows its ErrorLog, and every named error is the row its
// name looks up.
#include <filesystem>

#include "tests/support/bbs_fixture.hpp"
#include "velmoro/tools/error_exit.hpp"
#include "velmoro/tools/run_errors.hpp"

namespace fs = std::filesystem;

class RunErrorTest : public BbsTest {};

TEST_F(RunErrorTest, TheLogGetsTheMessageItsOwnTextOrNothing) {
  const struct {
    RunError error;
    std::string logged;
  } cases[] = {
      {{"ERROR: One!", "Second.", 3}, "ERROR: One!\r\n"},
      {{"ERROR: Two!", "", 4, ErrorLog::OWN_TEXT, "ERROR: Two!  In the log."}, "ERROR: Two!  In the log.\r\n"},
      {{"ERROR: Three!", "Second.", 4, ErrorLog::NOTHING, "never logged"}, ""},
      // A log text is read only under OWN_TEXT.
      {{"ERROR: Four!", "", 3, ErrorLog::THE_MESSAGE, "not this"}, "ERROR: Four!\r\n"},
  };
  for (const auto& c : cases) {
    fs::remove(board("velmoro.log"));
    EXPECT_EQ(exit_code_of([&] { fail_run(c.error); }), 1) << c.error.message;
    EXPECT_EQ(row(1), c.error.message);
    EXPECT_EQ(row(2), c.error.second_line);
    EXPECT_EQ(cursor_row(), c.error.cursor_row);
    std::string log = fs::exists(board("velmoro.log")) ? log_text() : "";
    EXPECT_EQ(log, c.logged) << c.error.message;
  }
}

TEST_F(RunErrorTest, TheLogsOwnErrorsLogNothingAndTheOthersLogTheirLine) {
  const struct {
    RunErrorName name;
    const char* logged;
  } cases[] = {
      {RunErrorName::LOG_NOT_OPENED, ""},
      {RunErrorName::LOG_NOT_WRITTEN, ""},
      {RunErrorName::REJECTED_NOT_DELETED, "ERROR: Could not delete rejected file!\r\n"},
      {RunErrorName::LISTED_NOT_DELETED, "ERROR: Could not delete rejected file!\r\n"},
      {RunErrorName::NOT_DELETED_AFTER_SCAN, "ERROR: Attempt to delete file failed!  After virus scan.\r\n"},
      {RunErrorName::NOT_DELETED_AFTER_GIF, "ERROR: Attempt to delete file failed!  After GIF integ test.\r\n"},
      {RunErrorName::NOT_DELETED_AFTER_TEST, "ERROR: Attempt to delete file failed!  After integ test.\r\n"},
      {RunErrorName::NOT_DELETED_AFTER_EXTRACT,
       "ERROR: Attempt to delete file failed!  After decomp/testing.\r\n"},
      {RunErrorName::JOURNAL_NOT_DELETED, "ERROR: Could not delete VELMORO.JNL!\r\n"},
  };
  for (const auto& c : cases) {
    fs::remove(board("velmoro.log"));
    EXPECT_EQ(exit_code_of([&] { fail_run(c.name); }), 1) << c.logged;
    std::string log = fs::exists(board("velmoro.log")) ? log_text() : "";
    EXPECT_EQ(log, c.logged);
    EXPECT_EQ(row(1), run_error(c.name).message);
  }
}
