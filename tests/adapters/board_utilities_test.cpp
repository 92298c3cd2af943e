// SLMAIL and VALIDATE, the BBS's utilities, on a board directory of the test's own with
// the adapters' default settings: SLMAIL delivers the report into a Maildir per recipient
// below mail/ (or through the system's mailer of the settings), VALIDATE sets levels in
// users.txt and logs each change in validate.log.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <sstream>

#include "tests/support/adapters_support.hpp"
#include "tests/support/test_support.hpp"

namespace {

const std::string REPORT = "\\whUpload report for GAME.ZIP\\no\r\n\\rdFAILED\\no: damaged\r\n\r\nEnd.\r\n";
const std::string VELMORO_MAIL = "S MAIL -tJOHN SMITH -f Velmoro 1.5d -s Upload Report -x VELMORO.SLM";

std::vector<std::string> words_of(const std::string& tail) {
  std::vector<std::string> words;
  std::istringstream stream(tail);
  for (std::string word; stream >> word;) words.push_back(word);
  return words;
}

// A board directory inside a directory of its own, so that anything written beside the
// board would show.
class MailBoard : public ::testing::Test {
 protected:
  MailBoard() : tools_("") { write_file(at("VELMORO.SLM"), REPORT); }
  std::string board() const { return root_.at("board"); }
  std::string at(const std::string& relative) const { return root_.at("board/" + relative); }
  ProgramRun slmail(const std::vector<std::string>& args) const {
    return run_program(tools_.path("slmail.exe"), args, board());
  }
  ProgramRun validate(const std::vector<std::string>& args) const {
    return run_program(tools_.path("validate.exe"), args, board());
  }
  // The messages in a recipient's new/, by file name.
  std::vector<std::pair<std::string, std::string>> mails(const std::string& box) const {
    return files_in(at("mail/" + box + "/new"));
  }
  std::vector<std::string> top_level() const { return list_dir(root_.path()); }

 private:
  TempDir root_;
  AdapterCopy tools_;  // with the default settings: mail/ and users.txt in the board
};

struct Mail {
  std::vector<std::string> headers;
  std::string body;
};

Mail parsed(const std::string& message) {
  Mail mail;
  size_t end = message.find("\n\n");
  std::istringstream stream(message.substr(0, end));
  for (std::string line; std::getline(stream, line);) mail.headers.push_back(line);
  mail.body = end == std::string::npos ? "" : message.substr(end + 2);
  return mail;
}

std::string header(const Mail& mail, const std::string& name) {
  for (const std::string& line : mail.headers) {
    if (line.rfind(name + ": ", 0) == 0) return line.substr(name.size() + 2);
  }
  return "<missing>";
}

}  // namespace

TEST_F(MailBoard, SlmailDeliversTheReportAsOneStandardMessage) {
  ProgramRun run = slmail(words_of(VELMORO_MAIL));
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  std::vector<std::string> tree = tree_of(at("mail"));
  ASSERT_EQ(tree.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(tree.begin(), tree.begin() + 3),
            (std::vector<std::string>{"JOHN_SMITH/", "JOHN_SMITH/cur/", "JOHN_SMITH/new/"}));
  EXPECT_EQ(tree[4], "JOHN_SMITH/tmp/");
  auto delivered = mails("JOHN_SMITH");
  ASSERT_EQ(delivered.size(), 1u);
  Mail mail = parsed(delivered[0].second);
  EXPECT_TRUE(std::regex_match(header(mail, "From"), std::regex("\"Velmoro 1\\.5d\" <velmoro@[A-Za-z0-9.-]+>")))
      << header(mail, "From");
  EXPECT_TRUE(std::regex_match(header(mail, "To"), std::regex("\"JOHN SMITH\" <JOHN_SMITH@[A-Za-z0-9.-]+>")))
      << header(mail, "To");
  EXPECT_EQ(header(mail, "Subject"), "Upload Report");
  EXPECT_TRUE(std::regex_match(header(mail, "Date"),
                               std::regex("[A-Z][a-z]{2}, \\d\\d [A-Z][a-z]{2} \\d{4} \\d\\d:\\d\\d:\\d\\d [+-]\\d{4}")))
      << header(mail, "Date");
  EXPECT_TRUE(std::regex_match(header(mail, "Message-ID"), std::regex("<[^<>@ ]+@[A-Za-z0-9.-]+>")))
      << header(mail, "Message-ID");
  EXPECT_EQ(header(mail, "Content-Type"), "text/plain; charset=UTF-8");
  // The text without its colour codes (an unknown code stays), the blank line included,
  // with mail's line ends.
  EXPECT_EQ(mail.body, "Upload report for GAME.ZIP\n\\rdFAILED: damaged\n\nEnd.\n");
  EXPECT_EQ(top_level(), std::vector<std::string>{"board"});
}

TEST_F(MailBoard, SlmailTakesARecipientWithBlanksHoweverTheTailIsSplit) {
  // As run_tool splits the tail, as velmoro's six arguments, and with the name in another case.
  std::vector<std::vector<std::string>> command_lines = {
      words_of(VELMORO_MAIL),
      {"S", "MAIL", "-tJOHN SMITH", "-f Velmoro 1.5d", "-s Upload Report", "-x VELMORO.SLM"},
      words_of("s mail -tJohn  Smith -F Velmoro 1.5d -S Upload Report -X velmoro.slm"),
  };
  for (const auto& args : command_lines) {
    ProgramRun run = slmail(args);
    EXPECT_EQ(run.code, 0) << run.err;
  }
  auto delivered = mails("JOHN_SMITH");
  ASSERT_EQ(delivered.size(), 3u);
  std::vector<std::string> ids;
  for (const auto& [name, message] : delivered) {
    Mail mail = parsed(message);
    EXPECT_EQ(header(mail, "Subject"), "Upload Report") << name;
    EXPECT_EQ(mail.body.substr(0, 6), "Upload") << name;
    ids.push_back(header(mail, "Message-ID"));
  }
  EXPECT_EQ(header(parsed(delivered[0].second), "To").substr(0, 13), "\"JOHN SMITH\" ");
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end()) << "every message has an id of its own";
  EXPECT_EQ(list_dir(at("mail")), std::vector<std::string>{"JOHN_SMITH"});
}

TEST_F(MailBoard, SlmailKeepsEveryRecipientInsideTheMailDirectory) {
  const char* names[] = {"../../escape", "..", ".", "a/b", "..\\..\\up", ".hidden", "/etc", "~root", "a..b."};
  for (const char* name : names) {
    ProgramRun run = slmail({"S", "MAIL", std::string("-t") + name, "-f Velmoro 1.5d", "-s Upload Report",
                             "-x VELMORO.SLM"});
    EXPECT_EQ(run.code, 0) << name << ": " << run.err;
  }
  std::vector<std::string> boxes = list_dir(at("mail"));
  EXPECT_EQ(boxes.size(), std::size(names));
  for (const std::string& box : boxes) {
    EXPECT_EQ(box.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-.%"), std::string::npos) << box;
    EXPECT_NE(box[0], '.') << box;
    EXPECT_EQ(box.find(".."), std::string::npos) << box;
    EXPECT_EQ(mails(box).size(), 1u) << box;
  }
  EXPECT_EQ(list_dir(at("")), (std::vector<std::string>{"VELMORO.SLM", "mail"}));
  EXPECT_EQ(top_level(), std::vector<std::string>{"board"});
}

TEST_F(MailBoard, SlmailWritesNoHeaderOfTheCallersAndEncodesOtherBytes) {
  ProgramRun run = slmail({"S", "MAIL", "-tEVIL\nBcc: victim@example.com", "-f M\x81LLER", "-s Upload\r\nX-Bad: 1",
                           "-x VELMORO.SLM"});
  ASSERT_EQ(run.code, 0) << run.err;
  auto delivered = mails("EVIL%0ABCC%3A_VICTIM%40EXAMPLE.COM");
  ASSERT_EQ(delivered.size(), 1u);
  Mail mail = parsed(delivered[0].second);
  for (const std::string& line : mail.headers) {
    EXPECT_TRUE(line.rfind("Bcc", 0) != 0 && line.rfind("X-Bad", 0) != 0) << line;
  }
  EXPECT_EQ(header(mail, "From").substr(0, 23), "=?IBM437?Q?M=81LLER?= <");
  EXPECT_EQ(header(mail, "Subject"), "=?IBM437?Q?Upload=0D=0AX-Bad=3A_?= =?IBM437?Q?1?=");
}

TEST_F(MailBoard, SlmailFailsWithAMessageWhenItCannotDeliver) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int code;  // 1 bad command line, 2 text file not read
  } cases[] = {
      {"nothing", {}, 1},
      {"not S MAIL", words_of("S NEWS -tJOHN -f Velmoro -s Upload -x VELMORO.SLM"), 1},
      {"no -x", words_of("S MAIL -tJOHN -f Velmoro -s Upload Report VELMORO.SLM"), 1},
      {"no subject", words_of("S MAIL -tJOHN -f Velmoro -s -x VELMORO.SLM"), 1},
      {"no recipient", words_of("S MAIL -t -f Velmoro -s Upload -x VELMORO.SLM"), 1},
      {"too long a name", words_of("S MAIL -t" + std::string(81, 'N') + " -f V -s U -x VELMORO.SLM"), 1},
      {"no report file", words_of("S MAIL -tJOHN -f Velmoro -s Upload -x MISSING.SLM"), 2},
  };
  for (const Case& c : cases) {
    ProgramRun run = slmail(c.args);
    EXPECT_EQ(run.code, c.code) << c.what;
    EXPECT_EQ(run.err.rfind("SLMAIL: ", 0), 0u) << c.what << ": " << run.err;
  }
  EXPECT_FALSE(host_exists(at("mail")));
}

TEST_F(MailBoard, SlmailWritesNothingThroughALinkOrWhereTheMailDirectoryIsAFile) {
  TempDir elsewhere;
  write_file(at("mail/.keep"), "");
  std::filesystem::create_directory_symlink(elsewhere.path(), at("mail/JOHN_SMITH"));
  ProgramRun run = slmail(words_of(VELMORO_MAIL));
  EXPECT_EQ(run.code, 3);
  EXPECT_NE(run.err.find("not delivered"), std::string::npos) << run.err;
  EXPECT_TRUE(list_dir(elsewhere.path()).empty());

  std::filesystem::remove_all(at("mail"));
  write_file(at("mail"), "a file where the mail directory belongs");
  EXPECT_EQ(slmail(words_of(VELMORO_MAIL)).code, 3);
  EXPECT_EQ(read_file(at("mail")), "a file where the mail directory belongs");
}

namespace {

// A stand-in for sendmail that records its arguments and the message it is given, then
// ends with the code given.
std::string fake_sendmail(const TempDir& dir, int code) {
  std::string script = dir.at("sendmail-" + std::to_string(code));
  write_file(script, "#!/bin/sh\nprintf '%s\\n' \"$@\" > " + dir.at("argv") + "\ncat > " + dir.at("stdin") +
                         "\nexit " + std::to_string(code) + "\n");
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  return script;
}

}  // namespace

TEST(SlmailMailer, TheMessageGoesToTheMailerWithItsHeadersAndWithoutColourCodes) {
  TempDir dir;
  AdapterCopy tools("mail_command = " + fake_sendmail(dir, 0) + " -t  -oi\n");
  write_file(dir.at("board/VELMORO.SLM"),
             "\\yeJOHN DOE \\whuploaded the file \\yeGAME.ZIP (4 bytes)\\wh.\r\n\r\n"
             "\\lrFAILED\\no in C:\\UPLOADS\\GAME.ZIP \\x \\\r\n\\gr\\bl\\iv\\lg\xC4\xC4 M\x81LLER\r\n\x1A");
  ProgramRun run = run_program(tools.path("slmail.exe"), words_of(VELMORO_MAIL), dir.at("board"));
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(read_file(dir.at("argv")), "-t\n-oi\n") << "the words of the setting, no shell";
  Mail mail = parsed(read_file(dir.at("stdin")));
  EXPECT_TRUE(std::regex_match(header(mail, "To"), std::regex("\"JOHN SMITH\" <JOHN_SMITH@[A-Za-z0-9.-]+>")))
      << header(mail, "To");
  EXPECT_EQ(header(mail, "From").substr(0, 15), "\"Velmoro 1.5d\" ");
  EXPECT_EQ(header(mail, "Subject"), "Upload Report");
  EXPECT_NE(header(mail, "Date"), "<missing>");
  EXPECT_NE(header(mail, "Message-ID"), "<missing>");
  EXPECT_EQ(header(mail, "MIME-Version"), "1.0");
  EXPECT_EQ(header(mail, "Content-Type"), "text/plain; charset=UTF-8");
  EXPECT_EQ(header(mail, "Content-Transfer-Encoding"), "8bit");
  EXPECT_EQ(mail.body,
            "JOHN DOE uploaded the file GAME.ZIP (4 bytes).\n\n"
            "FAILED in C:\\UPLOADS\\GAME.ZIP \\x \\\n── MüLLER\n");
  for (const char* code : {"\\ye", "\\wh", "\\lr", "\\no", "\\gr", "\\bl", "\\iv", "\\lg"}) {
    EXPECT_EQ(mail.body.find(code), std::string::npos) << code;
  }
  EXPECT_FALSE(host_exists(dir.at("board/mail"))) << "no Maildir beside the mailer";
}

TEST(SlmailMailer, AMailerThatFailsOrIsMissingMeansNotDelivered) {
  TempDir dir;
  write_file(dir.at("board/VELMORO.SLM"), REPORT);
  struct Case {
    const char* what;
    std::string command;
  } cases[] = {
      {"a mailer ending with 75", fake_sendmail(dir, 75) + " -t"},
      {"a missing mailer", dir.at("no-such-sendmail") + " -t"},
  };
  for (const Case& c : cases) {
    AdapterCopy tools("mail_command = " + c.command + "\n");
    ProgramRun run = run_program(tools.path("slmail.exe"), words_of(VELMORO_MAIL), dir.at("board"));
    EXPECT_EQ(run.code, 3) << c.what;
    EXPECT_NE(run.err.find("SLMAIL: mail to JOHN SMITH not delivered"), std::string::npos) << c.what << run.err;
    EXPECT_FALSE(host_exists(dir.at("board/mail"))) << c.what;
  }
  // A mailer not named by absolute path is refused, and the Maildir stays in force.
  AdapterCopy tools("mail_command = sendmail -t\n");
  ProgramRun run = run_program(tools.path("slmail.exe"), words_of(VELMORO_MAIL), dir.at("board"));
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_NE(run.err.find("mail_command must start with an absolute path"), std::string::npos) << run.err;
  EXPECT_EQ(files_in(dir.at("board/mail/JOHN_SMITH/new")).size(), 1u);
}

namespace {

const std::string USERS =
    "# The board's users: NAME|bbs_level|files_level\r\n"
    "SYSOP|255|255\r\n"
    "John Doe|20|30\r\n"
    "\r\n"
    "DEMO CALLER | 10 | 10\r\n"
    "not a user line\r\n";

std::string users_with(const std::string& from, const std::string& to) {
  std::string text = USERS;
  return text.replace(text.find(from), from.size(), to);
}

}  // namespace

TEST_F(MailBoard, ValidateSetsTheLevelsGivenAndLogsOldAndNew) {
  struct Case {
    std::string args;
    std::string users;  // the list afterwards
    std::string logged;
  } cases[] = {
      {"JOHN DOE /A5 /F7", users_with("John Doe|20|30", "John Doe|5|7"),
       "John Doe: BBS access 20 -> 5, files access 30 -> 7"},
      {"John Doe /F7", users_with("John Doe|20|30", "John Doe|20|7"), "John Doe: files access 30 -> 7"},
      {"john doe /a5", users_with("John Doe|20|30", "John Doe|5|30"), "John Doe: BBS access 20 -> 5"},
      {"JOHN DOE /F7 /A-1", users_with("John Doe|20|30", "John Doe|-1|7"),
       "John Doe: BBS access 20 -> -1, files access 30 -> 7"},
      {"DEMO_CALLER /A0 /F0", users_with("DEMO CALLER | 10 | 10", "DEMO CALLER |0|0"),
       "DEMO CALLER: BBS access 10 -> 0, files access 10 -> 0"},
      // Switches only: the name is the /U word's, '_' for its blanks, in any place.
      {"/A5 /F7 /UJOHN_DOE", users_with("John Doe|20|30", "John Doe|5|7"),
       "John Doe: BBS access 20 -> 5, files access 30 -> 7"},
      {"/ujohn__doe_ /f7", users_with("John Doe|20|30", "John Doe|20|7"), "John Doe: files access 30 -> 7"},
  };
  for (const Case& c : cases) {
    write_file(at("users.txt"), USERS);
    std::filesystem::remove(at("validate.log"));
    ProgramRun run = validate(words_of(c.args));
    EXPECT_EQ(run.code, 0) << c.args << ": " << run.err;
    EXPECT_EQ(run.out + run.err, "") << c.args;
    EXPECT_EQ(read_file(at("users.txt")), c.users) << c.args;
    std::string log = read_file(at("validate.log"));
    std::smatch logged;
    ASSERT_TRUE(std::regex_match(log, logged, std::regex("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d (.*)\r\n")))
        << c.args << ": " << log;
    EXPECT_EQ(logged[1], c.logged);
    EXPECT_EQ(list_dir(at("")), (std::vector<std::string>{"VELMORO.SLM", "users.txt", "validate.log"})) << c.args;
  }
}

TEST_F(MailBoard, ValidateLowersEveryLineOfAUserAndKeepsALinkedListALink) {
  TempDir elsewhere;
  write_file(elsewhere.at("users.txt"), "A|1|1\nB|2|2\nA|3|3");
  std::filesystem::create_symlink(elsewhere.at("users.txt"), at("users.txt"));
  ASSERT_EQ(validate({"A", "/A0"}).code, 0);
  EXPECT_EQ(read_file(elsewhere.at("users.txt")), "A|0|1\nB|2|2\nA|0|3");
  EXPECT_TRUE(std::filesystem::is_symlink(at("users.txt")));
  EXPECT_EQ(list_dir(elsewhere.path()), std::vector<std::string>{"users.txt"});
  EXPECT_TRUE(host_exists(at("validate.log")));
}

TEST_F(MailBoard, ValidateRefusesAnUnknownUserAndABadCommandLineAndChangesNothing) {
  write_file(at("users.txt"), USERS);
  struct Case {
    std::vector<std::string> args;
    int code;  // 1 unknown user, 2 bad command line
  } cases[] = {
      {words_of("SOME USER /A5 /F5"), 1},
      {words_of("not a user line /A5"), 1},
      {words_of("JOHN /A5"), 1},
      {{}, 2},
      {words_of("JOHN DOE"), 2},
      {words_of("/A5 /F5"), 2},
      {words_of("JOHN DOE /A5 /A6"), 2},
      {words_of("JOHN DOE /X5"), 2},
      {words_of("JOHN DOE /A"), 2},
      {words_of("JOHN DOE /A5x"), 2},
      {words_of("JOHN DOE /A32768"), 2},
      {words_of("JOHN DOE /F-32769"), 2},
      // Switches only: one name, one of each level, nothing else.
      {words_of("/A5 /UJOHN_DOE_/F7"), 1},
      {words_of("/A5 /UJOHN /UDOE"), 2},
      {words_of("/A5 /U /UJOHN_DOE"), 2},
      {words_of("/A5 /U"), 2},
      {words_of("/UJOHN_DOE"), 2},
      {words_of("/A5 /UJOHN DOE"), 2},
      {words_of("/A5 /F5 /A5 /UJOHN_DOE"), 2},
      {words_of("JOHN DOE /A5 /UJOHN_DOE"), 2},
      {{"/A5", "/UJOHN\nDOE|0|0"}, 1},
  };
  for (const Case& c : cases) {
    ProgramRun run = validate(c.args);
    EXPECT_EQ(run.code, c.code) << testing::PrintToString(c.args);
    EXPECT_EQ(run.err.rfind("VALIDATE: ", 0), 0u) << run.err;
    EXPECT_EQ(read_file(at("users.txt")), USERS);
  }
  std::string log = read_file(at("validate.log"));
  EXPECT_NE(log.find("SOME USER: unknown user, nothing changed\r\n"), std::string::npos);
  EXPECT_NE(log.find(" JOHN^JDOE|0|0: unknown user"), std::string::npos) << "a name never starts a line of its own";
  EXPECT_EQ(log.find("\nDOE"), std::string::npos) << log;
}

// A caller name VALIDATE is given holds a terminal title sequence and a forged log line:
// its message and its log line show them escaped, and the user list stays as it was.
TEST_F(MailBoard, ValidateShowsAHostileCallerNameEscapedAndChangesNothing) {
  write_file(at("users.txt"), USERS);
  const std::string name = "EVIL\x1b]0;pwned\x07\n2000-01-01 00:00:00 John Doe: BBS access 20 -> 255";
  const std::string shown = "EVIL^[]0;pwned^G^J2000-01-01 00:00:00 John Doe: BBS access 20 -> 255";
  ProgramRun run = validate({name, "/A0"});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.err, "VALIDATE: unknown user: " + shown + "\n");
  EXPECT_EQ(read_file(at("users.txt")), USERS);
  std::smatch logged;
  std::string log = read_file(at("validate.log"));
  ASSERT_TRUE(std::regex_match(log, logged, std::regex("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d (.*)\r\n")))
      << log;
  EXPECT_EQ(logged[1], shown + ": unknown user, nothing changed");
}

TEST_F(MailBoard, ValidateWithoutAUserListFails) {
  ProgramRun run = validate(words_of("JOHN DOE /A5"));
  EXPECT_EQ(run.code, 3);
  EXPECT_NE(run.err.find("user list"), std::string::npos) << run.err;
  EXPECT_FALSE(host_exists(at("users.txt")));
}

// The From address comes from the settings: a plain address is taken, anything that could
// build a header of its own or is no address leaves the default with a note.
TEST(SlmailSender, TheFromAddressIsTakenFromTheSettings) {
  const struct {
    const char* setting;
    const char* address;  // "" for velmoro@ the host
    bool noted;
  } cases[] = {
      {"", "", false},
      {"mail_from = bbs-reports@example.org\n", "bbs-reports@example.org", false},
      {"mail_from = sys.op+uploads@bbs.example\n", "sys.op+uploads@bbs.example", false},
      {"mail_from =\n", "", false},
      {"mail_from = nobody\n", "", true},
      {"mail_from = a@b>\n", "", true},
      {"mail_from = \"x\" <a@b>\n", "", true},
      {"mail_from = a@b, c@d\n", "", true},
      {"mail_from = @example.org\n", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    TempDir dir;
    AdapterCopy tools(std::string("mail_dir = ") + dir.at("mail") + "\n" + c.setting);
    write_file(dir.at("board/VELMORO.SLM"), REPORT);
    ProgramRun run = run_program(tools.path("slmail.exe"), words_of(VELMORO_MAIL), dir.at("board"));
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.err.find("mail_from") != std::string::npos, c.noted) << run.err;
    auto delivered = files_in(dir.at("mail/JOHN_SMITH/new"));
    ASSERT_EQ(delivered.size(), 1u);
    std::string from = header(parsed(delivered[0].second), "From");
    if (*c.address) {
      EXPECT_EQ(from, std::string("\"Velmoro 1.5d\" <") + c.address + ">");
    } else {
      EXPECT_TRUE(std::regex_match(from, std::regex("\"Velmoro 1\\.5d\" <velmoro@[A-Za-z0-9.-]+>"))) << from;
    }
  }
}
