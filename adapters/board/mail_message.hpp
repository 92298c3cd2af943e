#pragma once
// A report as one standard mail message.
#include <ctime>
#include <string>

#include "adapters/board/mail_command.hpp"

namespace adapters {

// The message: From, To, Subject, Date, Message-ID and MIME headers, a blank line, then
// the body's lines each ended by LF: its colour codes left out, every other control
// character escaped, its code page 437 characters in UTF-8. Names and
// a subject that are not plain printable ASCII go in encoded words, so no byte of them
// can start a header of its own.
std::string mail_message(const MailCommand& command, const std::string& body, const std::string& unique,
                         const std::string& host, std::time_t when);

}  // namespace adapters
