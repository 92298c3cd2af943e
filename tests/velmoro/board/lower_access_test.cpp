// Lowering a caller's access after a virus, from velmoro through the built VALIDATE to the
// board's user list: however the caller's name is spelled, only the user of exactly that
// name is lowered, by exactly the configured levels, and every other byte of the list stays.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/config.hpp"
#include "tests/support/adapters_support.hpp"
#include "tests/support/bbs_fixture.hpp"
#include "tests/support/test_support.hpp"
#include "velmoro/board/lower_access.hpp"
#include "velmoro/state/run_state.hpp"

namespace {

const std::string LONG_NAME(60, 'L');    // longer than the 48 characters of the report's copy
const std::string HUGE_NAME(120, 'H');   // longer than the whole command tail

// Users whose names look like switches, a name and its switch-like neighbours, a long name
// beside its own first 48 characters, comments and a line that is no user's.
const std::string USERS =
    "# name|bbs|files\r\n"
    "DEMO CALLER|20|20\r\n"
    "DEMO CALLER /F999|20|20\r\n"
    "DEMO_CALLER_/A20|20|20\r\n"
    "/A20|20|20\r\n"
    "/F20|20|20\r\n"
    "X|20|20\r\n"
    "X /F1|20|20\r\n"
    "X /F1 /A1|20|20\r\n"
    "TAB USER|20|20\r\n" +
    LONG_NAME.substr(0, 48) + "|20|20\r\n" +
    LONG_NAME + "|20|20\r\n" +
    HUGE_NAME + "|20|20\r\n"
    "SYSOP|100|100\r\n"
    "not a user line\r\n"
    "LAST|20|20";

std::string users_with(const std::string& from, const std::string& to) {
  std::string text = USERS;
  size_t at = text.find("\n" + from) + 1;
  return text.replace(at, from.size(), to);
}

class CallerAccess : public BbsTest {
 public:
  CallerAccess() : tools_("user_list = " + dir_.at("users.txt") + "\n") {}
  void SetUp() override {
    BbsTest::SetUp();
    config.validate_path = tools_.path("validate.exe");
    config.bbs_access_level = 5;
    config.files_access_level = 7;
  }
  std::string users() const { return read_file(board("users.txt")); }

 private:
  AdapterCopy tools_;
};

}  // namespace

TEST_F(CallerAccess, OnlyTheUserOfExactlyTheCallersNameGetsExactlyTheConfiguredLevels) {
  struct Case {
    std::string caller;  // as the run state holds it, '_' already read as a blank
    const char* action;
    std::string line;    // the user's line before
    std::string lowered; // and after; "" when the list stays as it was
    const char* error;   // the line in velmoro.log, or ""
  } cases[] = {
      {"DEMO CALLER /F999", "B", "DEMO CALLER /F999|20|20", "DEMO CALLER /F999|5|20", ""},
      {"DEMO CALLER /A20", "C", "DEMO_CALLER_/A20|20|20", "DEMO_CALLER_/A20|5|7", ""},
      {"/A20", "C", "/A20|20|20", "/A20|5|7", ""},
      {"/F20", "B", "/F20|20|20", "/F20|5|20", ""},
      {"X /F1 /A1", "A", "X /F1 /A1|20|20", "X /F1 /A1|20|7", ""},
      {"X\t/F1", "C", "X /F1|20|20", "X /F1|5|7", ""},
      {"\tTAB\t\tUSER ", "C", "TAB USER|20|20", "TAB USER|5|7", ""},
      {LONG_NAME, "C", LONG_NAME + "|20|20", LONG_NAME + "|5|7", ""},
      {"SYSOP /A1", "C", "", "", ""},
      {"NOBODY", "C", "", "", ""},
      {HUGE_NAME, "C", "", "", "ERROR: The caller's name is too long for VALIDATE.EXE, so no access was lowered!\r\n"},
      {std::string(40, ' '), "C", "", "", "ERROR: The caller's name is blank, so no access was lowered!\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.caller) + " action " + c.action);
    write_file(board("users.txt"), USERS);
    std::filesystem::remove(board("velmoro.log"));
    config.access_action = c.action;
    run_state.caller_name = c.caller;
    EXPECT_EQ(exit_code_of(lower_user_access), -1);
    EXPECT_EQ(users(), c.line.empty() ? USERS : users_with(c.line, c.lowered));
    EXPECT_EQ(host_exists(board("velmoro.log")) ? log_text() : "", c.error);
  }
}
