#include "velmoro/report/mail.hpp"

#include <string>
#include <vector>

#include "common/config.hpp"
#include "platform/ascii_case.hpp"
#include "velmoro/run/console.hpp"
#include "velmoro/tools/redirection.hpp"
#include "velmoro/tools/tool_runner.hpp"

namespace {

// SLMAIL's command line after the recipient: sender, subject and the report file.
const char* const MAIL_SENDER = "-f Velmoro 1.5d";
const char* const MAIL_SUBJECT = "-s Upload Report";
const char* const MAIL_FILE = "-x VELMORO.SLM";

// The recipient follows "-t" directly; blanks in the name reach SLMAIL as they are.
void mail_to(const std::string& recipient) {
  const std::vector<std::string> args = {"S", "MAIL", "-t" + recipient,
                                         MAIL_SENDER, MAIL_SUBJECT, MAIL_FILE};
  run_tool_or_fail(config.slmail_path, args, "SLMAIL.EXE");
}

}  // namespace

void mail_report() {
  show_progress("Sending mail to system operator...");
  {
    ToolOutputScope tool_output;
    mail_to(config.mail_to_1);
    if (lower_ascii(config.mail_to_2) != "none") mail_to(config.mail_to_2);
  }
  show_progress("Mail has been sent.");
}
