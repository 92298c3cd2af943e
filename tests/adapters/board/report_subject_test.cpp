// The report mail's subject, read from velmoro's own report text, and the body's reading
// of a caller's name that arrived as UTF-8 beside code page 437 text.
#include <gtest/gtest.h>

#include <functional>

#include "adapters/board/mail_message.hpp"
#include "adapters/board/report_subject.hpp"
#include "platform/cp437.hpp"
#include "velmoro/report/report_messages.hpp"
#include "velmoro/report/report_stages.hpp"
#include "velmoro/state/run_state.hpp"

namespace {

const char* const FALLBACK = "Upload Report";

// A report as velmoro writes it: the header, a stage's lines, then the verdict.
std::string report(const std::string& caller, const std::string& file, const std::function<void()>& verdict) {
  run_state = RunState{};
  run_state.user_name = caller;
  std::string text = report_header(file, 1234);
  text += "\\whNo viruses detected.\\no\r\n\r\n";
  verdict();
  return text + stage_messages(STAGE_FINAL, 0);
}

std::string subject_header(const std::string& message) {
  size_t at = message.find("\nSubject: ");
  return message.substr(at + 10, message.find('\n', at + 1) - at - 10);
}

}  // namespace

TEST(ReportSubject, NamesTheUploadAndTheVerdictVelmoroWrote) {
  RunState& rs = run_state;
  const struct {
    const char* what;
    std::function<void()> verdict;
    const char* subject;
  } cases[] = {
      {"passed", [&] { rs.final_result = RESULT_OK; }, "Upload report: GAME.ZIP passed"},
      {"kept", [&] { rs.final_result = RESULT_FAILED; rs.upload_kept = 1; }, "Upload report: GAME.ZIP kept"},
      {"held", [&] { rs.final_result = RESULT_FAILED; rs.upload_moved = 1; }, "Upload report: GAME.ZIP moved"},
      {"moved", [&] { rs.final_result = RESULT_FAILED; rs.move_failed_files = 1; }, "Upload report: GAME.ZIP moved"},
      {"deleted", [&] { rs.final_result = RESULT_FAILED; }, "Upload report: GAME.ZIP deleted"},
      {"deleted by force",
       [&] { rs.final_result = RESULT_FAILED; rs.move_failed_files = 1; rs.forced_delete = 1; },
       "Upload report: GAME.ZIP deleted"},
      {"skipped", [&] { rs.final_result = RESULT_NOT_PROCESSED; }, "Upload report: GAME.ZIP skipped"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(adapters::report_subject(report("JOHN DOE", "GAME.ZIP", c.verdict), FALLBACK), c.subject) << c.what;
  }
}

// A caller's name may hold anything: the words of the header line and of a verdict, line
// breaks, colour codes. The subject still names the uploaded file and the verdict.
TEST(ReportSubject, ACallersNameCannotChangeTheSubject) {
  auto deleted = [] { run_state.final_result = RESULT_FAILED; };
  for (const std::string& caller :
       {std::string("EVIL uploaded the file FREE.ZIP (1 bytes)."), std::string("X\r\nFile passed all tests  OK .\r\n"),
        std::string("\\no\\whFile has been MOVED."), std::string("A (12 bytes). uploaded the file ")}) {
    SCOPED_TRACE(caller);
    EXPECT_EQ(adapters::report_subject(report(caller, "GAME.ZIP", deleted), FALLBACK),
              "Upload report: GAME.ZIP deleted");
  }
  EXPECT_EQ(adapters::report_subject("", FALLBACK), FALLBACK);
  EXPECT_EQ(adapters::report_subject("Upload report for GAME.ZIP\r\nFAILED\r\n", FALLBACK), FALLBACK);
  std::string no_verdict = report("JOHN DOE", "GAME.ZIP", [] {});
  no_verdict.resize(no_verdict.find("\\whFile"));
  EXPECT_EQ(adapters::report_subject(no_verdict, FALLBACK), FALLBACK) << "a report cut before its verdict";
}

TEST(ReportSubject, TheMailCarriesItAndEncodesACodePageName) {
  adapters::MailCommand command{"SYSOP", "Velmoro 1.5d", FALLBACK, "VELMORO.SLM"};
  auto passed = [] { run_state.final_result = RESULT_OK; };
  std::string message = adapters::mail_message(command, report("JOHN DOE", "GAME.ZIP", passed), "ID", "host", 0);
  EXPECT_EQ(subject_header(message), "Upload report: GAME.ZIP passed");
  message = adapters::mail_message(command, report("JOHN DOE", "\x8E" "PFEL.ZIP", passed), "ID", "host", 0);
  EXPECT_EQ(subject_header(message), "=?IBM437?Q?Upload_report=3A_?= =?IBM437?Q?=8EPFEL=2EZIP_passe?= =?IBM437?Q?d?=");
}

TEST(MailBody, AWordThatIsValidUtf8IsKeptAndEveryOtherIsReadAsCodePage437) {
  const struct {
    const char* what;
    std::string text;
    std::string shown;
  } cases[] = {
      {"a UTF-8 name", "J\xC3\x96RG M\xC3\x9C" "LLER uploaded", "JÖRG MÜLLER uploaded"},
      {"a CP437 name", "J\x99RG M\x9ALLER", "JÖRG MÜLLER"},
      {"both on one line", "J\xC3\x96RG uploaded \x8EPFEL.ZIP", "JÖRG uploaded ÄPFEL.ZIP"},
      {"box drawing", "\xDA\xC4\xBF", "┌─┐"},
      {"four bytes", "\xF0\x9F\x98\x80!", "😀!"},
      {"overlong slash", "\xC0\xAF", "└»"},
      {"overlong three bytes", "\xE0\x80\xAF", "α\xC3\x87»"},
      {"a surrogate", "\xED\xA0\x80", "φáÇ"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", "⌠ÉÇÇ"},
      {"cut short", "J\xC3", "J├"},
      {"a lone continuation", "A\x96" "B", "AûB"},
      {"line ends and tabs stay", "\xC3\x96\r\n\t\x8E", "Ö\r\n\tÄ"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cp437_or_utf8_text_to_utf8(c.text), c.shown) << c.what;
  }
}

TEST(MailBody, AUtf8CallerNameReadsAsTypedInTheMail) {
  adapters::MailCommand command{"SYSOP", "Velmoro 1.5d", FALLBACK, "VELMORO.SLM"};
  std::string body = report("J\xC3\x96RG M\xC3\x9C" "LLER", "GAME.ZIP", [] { run_state.final_result = RESULT_OK; });
  std::string message = adapters::mail_message(command, body, "ID", "host", 0);
  std::string text = message.substr(message.find("\n\n") + 2);
  EXPECT_EQ(text.substr(0, text.find('\n')), "JÖRG MÜLLER uploaded the file GAME.ZIP (1234 bytes).");
}
