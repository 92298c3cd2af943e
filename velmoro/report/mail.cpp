#include "velmoro/report/mail.hpp"

#include <string>
#include <vector>

#include "common/config.hpp"
#include "platform/ascii_case.hpp"
#include "velmoro/state/console.hpp"
#include "velmoro/tools/error_exit.hpp"
#include "velmoro/tools/redirection.hpp"
#include "velmoro/tools/tool_reason.hpp"
#include "velmoro/tools/tool_runner.hpp"

namespace {

// SLMAIL's command line after the recipient: sender, subject and the report file.
const char* const MAIL_SENDER = "-f Velmoro 1.5d";
const char* const MAIL_SUBJECT = "-s Upload Report";
const char* const MAIL_FILE = "-x VELMORO.SLM";

// SLMAIL delivered the report only when it ends with 0 (1 to 3: command line, report
// file, delivery); a report that did not go out is logged with SLMAIL's reason, read
// before the next recipient's run empties the junk file.
void log_undelivered(const std::string& recipient, int status) {
  std::string reason = last_tool_reason();
  if (reason.empty()) reason = "SLMAIL.EXE ended with code " + std::to_string(status);
  log_error_line("ERROR: The upload report could not be mailed to " + recipient + ": " + reason);
}

// The recipient follows "-t" directly; blanks in the name reach SLMAIL as they are.
void mail_to(const std::string& recipient) {
  const std::vector<std::string> args = {"S", "MAIL", "-t" + recipient,
                                         MAIL_SENDER, MAIL_SUBJECT, MAIL_FILE};
  int status = run_tool_or_fail(config.slmail_path, args, "SLMAIL.EXE");
  if (status != 0) log_undelivered(recipient, status);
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
