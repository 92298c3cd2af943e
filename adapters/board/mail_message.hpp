#pragma once
// A report as one standard mail message.
#include <ctime>
#include <string>

#include "adapters/board/mail_command.hpp"

namespace adapters {

// The message: From, To, Subject, Date, Message-ID and MIME headers, a blank line, then
// the body's lines each ended by LF: its colour codes left out, every other control
// character escaped, its code page 437 characters in UTF-8 (a word that is valid UTF-8
// already, such as a caller's name, kept as it is). The From header is the sender's name
// with from_address ("velmoro@" the host when empty); the subject names the upload and
// its verdict when the body is velmoro's report, else it is the command's. Names and a
// subject that are not plain printable ASCII go in encoded words, so no byte of them can
// start a header of its own.
std::string mail_message(const MailCommand& command, const std::string& body, const std::string& unique,
                         const std::string& host, std::time_t when, const std::string& from_address = "");
// The default sender's address on the host.
std::string default_from_address(const std::string& host);

}  // namespace adapters
