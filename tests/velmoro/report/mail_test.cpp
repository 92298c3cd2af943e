// Mailing the report through SLMAIL and lowering a caller's access through VALIDATE: the
// command lines the utilities see, redirection, the status line and start failures.
#include <cstdio>

#include "common/config.hpp"
#include "platform/programs.hpp"
#include "platform/screen.hpp"
#include "tests/support/bbs_fixture.hpp"
#include "tests/support/test_support.hpp"
#include "velmoro/board/lower_access.hpp"
#include "velmoro/report/mail.hpp"
#include "velmoro/state/run_state.hpp"

namespace {

const std::string MAIL_TAIL = "|S|MAIL|-tJOHN|SMITH|-f|Velmoro|1.5d|-s|Upload|Report|-x|VELMORO.SLM";

class MailTest : public BbsTest {
 public:
  void SetUp() override {
    BbsTest::SetUp();
    install_fake_tool(board("tools"), "slmail.exe");
    install_fake_tool(board("tools"), "validate.exe");
    config.mail_to_1 = "JOHN SMITH";
    config.status_line = "Y";
    run_state.caller_name = "JOHN DOE";
  }
  std::string slmail() const { return config.slmail_path; }
  std::string validate() const { return config.validate_path; }
};

// The fixed error screen and the two log lines of a utility that cannot be started.
void expect_start_failure(const MailTest& test, const std::string& tool) {
  EXPECT_EQ(test.row(1), "ERROR: Execution of " + tool + " failed!");
  EXPECT_EQ(test.attr(1, 1), 12 | 0x80);
  EXPECT_EQ(test.row(2), "May not exist or has wrong path in VELSETUP.");
  EXPECT_EQ(test.cursor_row(), 4);
  EXPECT_EQ(test.log_text(), "ERROR: Execution of " + tool + " failed!  Execution terminated!\r\n"
                             "May not exist or has wrong path in VELSETUP.\r\n");
}

}  // namespace

TEST_F(MailTest, TheReportGoesToEachRecipientWithItsBlanks) {
  struct Case {
    const char* second;
    std::vector<std::string> recipients;  // as SLMAIL's argv shows them
  };
  const Case cases[] = {
      {"NONE", {"-tJOHN|SMITH"}},
      {"none", {"-tJOHN|SMITH"}},
      {"THE SYSOP", {"-tJOHN|SMITH", "-tTHE|SYSOP"}},
  };
  for (const Case& c : cases) {
    std::remove(board("calls").c_str());
    config.mail_to_2 = c.second;
    EXPECT_EQ(exit_code_of(mail_report), -1) << c.second;
    std::vector<std::string> want;
    for (const std::string& recipient : c.recipients) {
      want.push_back(slmail() + "|S|MAIL|" + recipient +
                     "|-f|Velmoro|1.5d|-s|Upload|Report|-x|VELMORO.SLM");
    }
    EXPECT_EQ(calls(), want) << c.second;
  }
  EXPECT_EQ(calls().front(), slmail() + MAIL_TAIL);
}

TEST_F(MailTest, SlmailRunsRedirectedAndItsExitStatusIsIgnored) {
  script_fake_tool(dir_.path(), "slmail.exe", {"3"});
  config.mail_to_2 = "THE SYSOP";
  EXPECT_EQ(exit_code_of(mail_report), -1);
  EXPECT_EQ(calls().size(), 2u) << "a refused first mail does not stop the second";
  EXPECT_EQ(read_file(board("junkout.txt")),
            "slmail.exe wrote to standard output\nslmail.exe wrote to standard output\n");
  EXPECT_EQ(read_file(board("junkout1.txt")),
            "slmail.exe wrote to standard error\nslmail.exe wrote to standard error\n");
  EXPECT_EQ(run_state.output_redirected, 0);
}

TEST_F(MailTest, TheStatusLineTellsThatTheMailWasSent) {
  struct Case {
    const char* status_line;
    int16_t mode;
    std::string row24;
  };
  const Case cases[] = {
      {"Y", DISPLAY_SCREEN, std::string(8, ' ') + "Mail has been sent."},
      {"y", DISPLAY_SCREEN, std::string(8, ' ') + "Mail has been sent."},
      {"N", DISPLAY_SCREEN, ""},
      {"Y", DISPLAY_PLAIN, ""},
  };
  for (const Case& c : cases) {
    screen_reset();
    config.status_line = c.status_line;
    run_state.display_mode = c.mode;
    mail_report();
    EXPECT_EQ(row(24), c.row24) << c.status_line << c.mode;
    if (!c.row24.empty()) {
      EXPECT_EQ(attr(24, 9), 0x1F);
      EXPECT_EQ(attr(24, 78), 0x1F) << "padded to 70 characters";
      EXPECT_EQ(attr(24, 79), 7);
    }
  }
}

TEST_F(MailTest, SlmailThatCannotStartEndsTheRun) {
  config.slmail_path = board("tools/missing.exe");
  EXPECT_EQ(exit_code_of(mail_report), 1);
  expect_start_failure(*this, "SLMAIL.EXE");
  EXPECT_EQ(run_state.output_redirected, 0);
}

TEST_F(MailTest, ASecondRunThatCannotStartEndsTheRunAfterTheFirstMail) {
  // Over 125 characters of command tail: the second run cannot be started.
  config.mail_to_2 = std::string(90, 'X');
  EXPECT_EQ(exit_code_of(mail_report), 1);
  EXPECT_EQ(calls(), std::vector<std::string>{slmail() + MAIL_TAIL});
  expect_start_failure(*this, "SLMAIL.EXE");
}

TEST_F(MailTest, ValidateGetsTheCallerAndTheSwitchesOfTheAction) {
  struct Case {
    const char* action;
    int16_t bbs_level;
    int16_t files_level;
    const char* user;
    const char* tail;  // after the program path; nullptr: VALIDATE is not run
  };
  const Case cases[] = {
      {"c", 10, 20, "JOHN DOE", "|/A10|/F20|/UJOHN_DOE"},
      {"C", 10, 20, "JOHN DOE", "|/A10|/F20|/UJOHN_DOE"},
      {"a", 10, 20, "JOHN DOE", "|/F20|/UJOHN_DOE"},
      {"b", 10, 20, "JOHN DOE", "|/A10|/UJOHN_DOE"},
      {"c", 5, 5, "SOME USER", "|/A5|/F5|/USOME_USER"},
      // Levels too long for a 13-character switch text are passed whole, never cut.
      {"c", -32768, -32768, "SOME USER", "|/A-32768|/F-32768|/USOME_USER"},
      // Whatever the name holds stays inside the name's one word.
      {"b", 10, 20, "DEMO CALLER /F999", "|/A10|/UDEMO_CALLER_/F999"},
      {"c", 10, 20, "/A20", "|/A10|/F20|/U/A20"},
      {"a", 10, 20, "X\t/F1  /A1 ", "|/F20|/UX_/F1__/A1_"},
      {"d", 10, 20, "JOHN DOE", nullptr},
      {"x", 10, 20, "JOHN DOE", nullptr},
      {"", 10, 20, "JOHN DOE", nullptr},
  };
  for (const Case& c : cases) {
    std::remove(board("calls").c_str());
    config.access_action = c.action;
    config.bbs_access_level = c.bbs_level;
    config.files_access_level = c.files_level;
    run_state.caller_name = c.user;
    EXPECT_EQ(exit_code_of(lower_user_access), -1) << c.action;
    std::vector<std::string> want;
    if (c.tail) want.push_back(validate() + c.tail);
    EXPECT_EQ(calls(), want) << c.action << " " << c.bbs_level;
  }
  EXPECT_EQ(log_text(), "");
}

// A name that cannot be passed whole, or a blank one, lowers nobody and says so in the
// log; the longest name that fits the command tail is passed.
TEST_F(MailTest, ValidateIsNotRunForANameItCannotBeGivenWhole) {
  config.access_action = "c";
  config.bbs_access_level = -32768;
  config.files_access_level = -32768;
  const std::string longest(COMMAND_TAIL_MAX - std::string("/A-32768 /F-32768 /U").size(), 'N');
  struct Case {
    std::string name;
    bool runs;
  } cases[] = {
      {longest, true},
      {longest + "N", false},
      {std::string(120, 'N'), false},
      {"", false},
      {"   \t ", false},
  };
  for (const Case& c : cases) {
    std::remove(board("calls").c_str());
    std::remove(board("velmoro.log").c_str());
    run_state.caller_name = c.name;
    EXPECT_EQ(exit_code_of(lower_user_access), -1) << c.name;
    EXPECT_EQ(calls().size(), c.runs ? 1u : 0u) << c.name;
    std::string error = c.name.find('N') == std::string::npos
                            ? "ERROR: The caller's name is blank, so no access was lowered!\r\n"
                            : "ERROR: The caller's name is too long for VALIDATE.EXE, so no access was lowered!\r\n";
    EXPECT_EQ(log_text(), c.runs ? "" : error) << c.name.size();
  }
}

TEST_F(MailTest, ValidateRunsUnredirectedWithoutStatusTextAndItsStatusIsIgnored) {
  script_fake_tool(dir_.path(), "validate.exe", {"7"});
  config.access_action = "c";
  EXPECT_EQ(exit_code_of(lower_user_access), -1);
  EXPECT_EQ(exit_code_of(lower_user_access), -1);
  EXPECT_EQ(calls().size(), 2u) << "each infected upload lowers the access again";
  EXPECT_FALSE(host_exists(board("junkout.txt")));
  EXPECT_EQ(row(24), "");
  EXPECT_EQ(log_text(), "");
}

TEST_F(MailTest, ValidateThatCannotStartEndsTheRun) {
  config.access_action = "a";
  config.validate_path = board("tools/missing.exe");
  EXPECT_EQ(exit_code_of(lower_user_access), 1);
  expect_start_failure(*this, "VALIDATE.EXE");
}

TEST_F(MailTest, ARunMailsEachUploadsReportToTheConfiguredRecipient) {
  settings().mail_reports = "Y";
  settings().mail_to_1 = "JOHN_SMITH";
  write_config();
  add_upload("ONE.ZIP");
  add_upload("TWO.ZIP");
  EXPECT_EQ(run_velmoro({"C", uploads_dir()}), 0);
  int mails = 0;
  for (const std::string& call : calls()) {
    if (call.find("slmail.exe|") != std::string::npos) {
      EXPECT_EQ(call, board("tools/") + "slmail.exe" + MAIL_TAIL);
      ++mails;
    }
  }
  EXPECT_EQ(mails, 2);
}
