#pragma once
// Handing a mail message to the system's mailer (for example "/usr/sbin/sendmail -t"),
// which takes the recipients from the message's own headers.
#include <string>
#include <vector>

namespace adapters {

// The arguments the mailer is run with: the command's words after the program, led by
// "-oi" when the program is sendmail-like (sendmail, sendmail.postfix, sendmail.sendmail,
// exim, exim4 by base name) and neither "-oi" nor "-i" is among them, so that a line of a
// lone "." cannot end the message early.
std::vector<std::string> mailer_arguments(const std::vector<std::string>& command);
// Runs the command's program by absolute path, never through a shell, with
// mailer_arguments and the message on standard input, and waits for it, at most the
// adapters' time limit. True when it took the message (exit code 0); false with a reason.
bool deliver_through_mailer(const std::vector<std::string>& command, const std::string& message,
                            std::string& problem);

}  // namespace adapters
