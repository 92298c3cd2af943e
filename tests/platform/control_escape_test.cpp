// Control characters of outside text (caller names, upload names, member names, tool
// lines) shown as caret pairs wherever such text is written: the activity log, the upload
// report, the adapters' messages, the mail and a whole velmoro run; everything else kept
// byte for byte. And SLMAIL's mailer run so that a lone "." line cannot end a message.
#include "platform/control_escape.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "adapters/board/mail_message.hpp"
#include "adapters/board/mailer.hpp"
#include "adapters/common/captured_output.hpp"
#include "adapters/common/messages.hpp"
#include "common/config.hpp"
#include "tests/support/adapters_support.hpp"
#include "tests/support/bbs_fixture.hpp"
#include "tests/support/test_support.hpp"
#include "tests/support/board_setup.hpp"
#include "velmoro/report/activity_log.hpp"
#include "velmoro/report/report_messages.hpp"
#include "velmoro/report/report_stages.hpp"
#include "velmoro/state/run_state.hpp"
#include "velmoro/tools/error_exit.hpp"

namespace fs = std::filesystem;

namespace {

const std::string FORGED_VERDICT =
    "   Integrity-OK       Virus test-OK       Conversion-OK       Final-OK";

struct Hostile {
  const char* what;
  std::string text;
  std::string shown;
};

// The attacks, each as escape_controls shows it.
const Hostile HOSTILE[] = {
    {"a terminal title sequence", "EVIL\x1b]0;pwned\x07 GUY", "EVIL^[]0;pwned^G GUY"},
    {"a forged verdict line", "X\n" + FORGED_VERDICT, "X^J" + FORGED_VERDICT},
    {"a carriage return", "GOOD\rBAD", "GOOD^MBAD"},
    {"a delete", "RUB\x7fOUT", "RUB^?OUT"},
    {"a lone dot line", "A\n.\nB", "A^J.^JB"},
    {"a NUL", std::string("NUL\0HERE", 8), "NUL^@HERE"},
    {"a CR LF pair and a tab", "A\r\nB\tC", "A^M^JB^IC"},
};

// True when the text holds no control byte but the line end given, each a whole one.
bool only_line_ends(const std::string& text, const std::string& line_end) {
  std::string rest = text;
  for (size_t at; (at = rest.find(line_end)) != std::string::npos;) rest.erase(at, line_end.size());
  for (unsigned char ch : rest) {
    if (ch < 0x20 || ch == 0x7F) return false;
  }
  return true;
}

size_t count_of(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

}  // namespace

TEST(ControlEscape, EveryControlByteIsACaretPairAndEveryOtherByteStays) {
  for (int byte = 0; byte < 256; ++byte) {
    std::string one(1, static_cast<char>(byte));
    std::string expected = one;
    if (byte < 0x20) expected = std::string("^") + static_cast<char>(byte + 0x40);
    if (byte == 0x7F) expected = "^?";
    EXPECT_EQ(escape_controls(one), expected) << byte;
  }
  for (const Hostile& h : HOSTILE) EXPECT_EQ(escape_controls(h.text), h.shown) << h.what;
  // Backslashes, carets and the board's code page pass as they are.
  for (const char* plain : {"C:\\UPLOADS\\GAME.ZIP", "M\x81LLER \xC4\xC4 \x9B[31m", "A^B ~ %s", ""}) {
    EXPECT_EQ(escape_controls(plain), plain);
  }
}

TEST(ControlEscape, AMultiLineTextKeepsItsLineFeedsOnly) {
  EXPECT_EQ(escape_controls_keeping_lines("one\ntwo\x1b[2J\r\nthree\x07\n"), "one\ntwo^[[2J^M\nthree^G\n");
  EXPECT_EQ(escape_controls_keeping_lines("no controls \xB3 here\n\n"), "no controls \xB3 here\n\n");
}

namespace {

class HostileLogTest : public BbsTest {
 public:
  std::vector<std::string> log_lines() const {
    std::vector<std::string> lines;
    std::string text = log_text();
    for (size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
      lines.push_back(text.substr(start, end - start));
    }
    return lines;
  }
};

}  // namespace

TEST_F(HostileLogTest, AHostileCallerOrUploadNameStaysInsideTheEntrysTwoLines) {
  run_state.integrity_result = RESULT_FAILED;
  run_state.virus_result = RESULT_SKIPPED;
  run_state.conversion_result = RESULT_SKIPPED;
  run_state.final_result = RESULT_FAILED;
  run_state.move_failed_files = 0;
  const std::string failed_verdict =
      "   Integrity-FAIL     Virus test-SKIPPED  Conversion-SKIPPED  Final-DELETED";
  for (const Hostile& h : HOSTILE) {
    fs::remove(board("velmoro.log"));
    run_state.user_name = h.text;
    ASSERT_EQ(exit_code_of([&] { write_log_entry(h.text + ".ZIP"); }), -1) << h.what;
    std::vector<std::string> lines = log_lines();
    ASSERT_EQ(lines.size(), 2u) << h.what << ": " << log_text();
    EXPECT_EQ(lines[0], "Log opened at 09:05 on 3-7-1993.  " + h.shown + " uploaded the file " + h.shown + ".ZIP")
        << h.what;
    EXPECT_EQ(lines[1], failed_verdict) << h.what;
    EXPECT_TRUE(only_line_ends(log_text(), "\r\n")) << h.what;
  }
}

TEST_F(HostileLogTest, AnErrorLineNamingAHostileUploadStaysOneLine) {
  for (const Hostile& h : HOSTILE) {
    fs::remove(board("velmoro.log"));
    log_error_line("ERROR: Upload name not valid under DOS: " + h.text);
    EXPECT_EQ(log_text(), "ERROR: Upload name not valid under DOS: " + h.shown + "\r\n") << h.what;
  }
}

TEST_F(HostileLogTest, TheReportHeaderShowsHostileNamesEscapedAndKeepsItsOwnLines) {
  run_state.user_name = "JOHN DOE";
  const std::string normal = report_header("GAMES.ZIP", 4);
  EXPECT_EQ(normal, "\\yeJOHN DOE \\whuploaded the file \\yeGAMES.ZIP (4 bytes)\\wh.\n\n"
                    "\\lgResults were as follows:\n\n");
  for (const Hostile& h : HOSTILE) {
    run_state.user_name = h.text;
    std::string header = report_header(h.text, 4);
    EXPECT_EQ(header, "\\ye" + h.shown + " \\whuploaded the file \\ye" + h.shown + " (4 bytes)\\wh.\n\n"
                      "\\lgResults were as follows:\n\n")
        << h.what;
    EXPECT_TRUE(only_line_ends(header, "\n")) << h.what;
  }
}

TEST_F(HostileLogTest, TheReportShowsAGifsSignatureBytesEscaped) {
  run_state.gif_width = 320;
  run_state.gif_height = 200;
  run_state.gif_colors = 256;
  run_state.gif_signature = "GIF89a";
  EXPECT_NE(stage_messages(STAGE_GIF, 0).find("\\whFormat....: GIF89a\n"), std::string::npos);
  run_state.gif_signature = "G\x1b]0;\x07";
  std::string text = stage_messages(STAGE_GIF, 0);
  EXPECT_NE(text.find("\\whFormat....: G^[]0;^G\n"), std::string::npos) << text;
  EXPECT_TRUE(only_line_ends(text, "\n")) << text;
}

TEST(AdapterNote, MemberNamesAndToolLinesReachStandardErrorEscaped) {
  adapters::set_program_name("PKUNZIP");
  for (const Hostile& h : HOSTILE) {
    testing::internal::CaptureStderr();
    adapters::note("member " + h.text + " would leave the target directory");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "PKUNZIP: member " + h.shown + " would leave the target directory\n") << h.what;
  }
  testing::internal::CaptureStderr();
  adapters::note("damaged archive: C:\\UPLOADS\\M\x81LLER.ZIP");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "PKUNZIP: damaged archive: C:\\UPLOADS\\M\x81LLER.ZIP\n");
  adapters::set_program_name("ADAPTER");
}

TEST(AdapterNote, ACaptureOfAToolsOutputIsPassedOnEscapedWithItsLines) {
  adapters::CapturedOutput captured;
  ASSERT_TRUE(adapters::open_captured_output(captured));
  const std::string out = "    testing: EVIL\x1b]0;pwned\x07.TXT   OK\n    testing: A\rB.TXT   OK\n";
  const std::string err = "caution: \x1b[2J\x7f\n";
  ASSERT_EQ(write(captured.out, out.data(), out.size()), static_cast<ssize_t>(out.size()));
  ASSERT_EQ(write(captured.err, err.data(), err.size()), static_cast<ssize_t>(err.size()));
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  adapters::pass_on_captured_output(captured);
  std::string passed_err = testing::internal::GetCapturedStderr();
  std::string passed_out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(passed_out, "    testing: EVIL^[]0;pwned^G.TXT   OK\n    testing: A^MB.TXT   OK\n");
  EXPECT_EQ(passed_err, "caution: ^[[2J^?\n");
}

TEST(MailBody, ControlBytesOfTheReportAreEscapedAndItsLinesKept) {
  adapters::MailCommand command{"SYSOP", "Velmoro 1.5d", "Upload Report", "VELMORO.SLM"};
  for (const Hostile& h : HOSTILE) {
    std::string body = "\\ye" + escape_controls(h.text) + "\\wh uploaded.\n\n" + "raw: " + h.text + "\nEnd.\n";
    std::string message = adapters::mail_message(command, body, "ID", "host", 0);
    std::string text = message.substr(message.find("\n\n") + 2);
    EXPECT_EQ(text, h.shown + " uploaded.\n\nraw: " + escape_controls_keeping_lines(h.text) + "\nEnd.\n") << h.what;
    EXPECT_TRUE(only_line_ends(message, "\n")) << h.what;
  }
}

TEST(MailerArguments, SendmailLikeMailersAreToldToReadTheWholeMessage) {
  struct Case {
    std::vector<std::string> command;
    std::vector<std::string> args;
  } cases[] = {
      {{"/usr/sbin/sendmail", "-t"}, {"-oi", "-t"}},
      {{"/usr/lib/sendmail"}, {"-oi"}},
      {{"/usr/sbin/exim4", "-t"}, {"-oi", "-t"}},
      {{"/usr/sbin/sendmail.postfix", "-t"}, {"-oi", "-t"}},
      {{"/usr/sbin/sendmail", "-t", "-oi"}, {"-t", "-oi"}},
      {{"/usr/sbin/sendmail", "-i", "-t"}, {"-i", "-t"}},
      {{"/usr/bin/msmtp", "-t"}, {"-t"}},
      {{"/opt/sendmailer", "-t"}, {"-t"}},
      {{"/usr/local/bin/deliver", "sysop"}, {"sysop"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(adapters::mailer_arguments(c.command), c.args) << testing::PrintToString(c.command);
  }
}

namespace {

// A stand-in mailer under the name given that records its arguments and its input.
std::string recording_mailer(const TempDir& dir, const std::string& name) {
  fs::create_directories(dir.at("bin"));
  std::string script = dir.at("bin/" + name);
  write_file(script, "#!/bin/sh\nprintf '%s\\n' \"$@\" > " + dir.at("argv") + "\ncat > " + dir.at("stdin") + "\n");
  fs::permissions(script, fs::perms::owner_all);
  return script;
}

}  // namespace

TEST(SlmailMailer, ASendmailIsRunWithOiAndGetsTheWholeReport) {
  TempDir dir;
  AdapterCopy tools("mail_command = " + recording_mailer(dir, "sendmail") + " -t\n");
  write_file(dir.at("board/VELMORO.SLM"),
             "\\yeEVIL\x1b]0;pwned\x07 \\whuploaded the file\r\n.\r\nafter the dot\r\nEnd.\r\n");
  ProgramRun run = run_program(tools.path("slmail.exe"), {"S", "MAIL", "-tSYSOP", "-f", "Velmoro", "-s", "Report",
                                                          "-x", "VELMORO.SLM"},
                               dir.at("board"));
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(read_file(dir.at("argv")), "-oi\n-t\n");
  std::string message = read_file(dir.at("stdin"));
  EXPECT_EQ(message.substr(message.find("\n\n") + 2), "EVIL^[]0;pwned^G uploaded the file\n.\nafter the dot\nEnd.\n");
  EXPECT_EQ(message.find('\x1b'), std::string::npos);
}

namespace {

// A board of the real velmoro binary: uploads tested by the fake PKUNZIP, which passes
// them, and reports mailed by the real SLMAIL into the board's Maildirs.
void make_mailing_board(const TempDir& dir, const AdapterCopy& tools) {
  Config c = tested_only_settings(dir.path());
  c.pkzip_path = dir.path() + "/tools/";
  c.mail_reports = "Y";
  c.mail_to_1 = "SYSOP";
  c.mail_to_2 = "NONE";
  c.slmail_path = tools.path("");
  write_board_settings(dir.path(), c);
  fs::create_directories(dir.at("UPLOADS"));
  fs::create_directories(dir.at("FAILED"));
  install_fake_tool(dir.at("tools"), "pkunzip.exe");
}

}  // namespace

TEST(VelmoroHostileNames, APlainRunLogsOneEntryAndMailsNoRawControlByte) {
  TempDir dir;
  AdapterCopy tools("");
  make_mailing_board(dir, tools);
  write_file(dir.at("UPLOADS/GAME.ZIP"), "data");
  const std::string hostile_upload = "X\n" + FORGED_VERDICT + "\x1b]0;pwned\x07";
  write_file(dir.at("UPLOADS/" + hostile_upload), "bytes of the caller");
  const std::string caller = "EVIL\x1b]0;pwned\x07\n   Integrity-OK";
  ProgramRun run = run_program(VELMORO_PATH, {"N", "UPLOADS", caller}, dir.path());
  ASSERT_EQ(run.code, 0) << run.err;
  std::string log = read_file(dir.at("velmoro.log"));
  EXPECT_TRUE(only_line_ends(log, "\r\n")) << log;
  // One entry of two lines for each upload, the held one's included.
  EXPECT_EQ(count_of(log, "Log opened at "), 2u) << log;
  EXPECT_EQ(count_of(log, "\r\n   Integrity-"), 2u) << log;
  EXPECT_NE(log.find("ERROR: Upload name not valid under DOS: X^J" + FORGED_VERDICT + "^[]0;pwned^G\r\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("EVIL^[]0;pwned^G^J   Integrity-OK uploaded the file GAME.ZIP\r\n   Integrity-OK "),
            std::string::npos)
      << log;
  EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
  std::vector<std::pair<std::string, std::string>> mails = files_in(dir.at("mail/SYSOP/new"));
  ASSERT_EQ(mails.size(), 2u) << "a report for each upload";
  std::string both;
  for (const auto& mail : mails) {
    EXPECT_TRUE(only_line_ends(mail.second, "\n")) << mail.second;
    both += mail.second;
  }
  EXPECT_NE(both.find("EVIL^[]0;pwned^G^J   Integrity-OK uploaded the file GAME.ZIP (4 bytes)."), std::string::npos)
      << both;
}
