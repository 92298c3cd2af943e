#pragma once
// Handing a mail message to the system's mailer (for example "/usr/sbin/sendmail -t"),
// which takes the recipients from the message's own headers.
#include <string>
#include <vector>

namespace adapters {

// Runs the command (its program by absolute path, never through a shell) with the message
// on standard input and waits for it, at most the adapters' time limit. True when it took
// the message (exit code 0); false with a reason.
bool deliver_through_mailer(const std::vector<std::string>& command, const std::string& message,
                            std::string& problem);

}  // namespace adapters
