#pragma once
// SLMAIL's command line: "S MAIL -tNAME -f FROM -s SUBJECT -x FILE".
#include <string>
#include <vector>

namespace adapters {

// Longest recipient or sender name taken; a board's user names are far shorter.
constexpr size_t MAX_MAIL_NAME = 80;
// Longest subject taken, so that the header line stays well within a mail line's limit.
constexpr size_t MAX_MAIL_SUBJECT = 200;

struct MailCommand {
  std::string recipient;  // the name after "-t", single blanks between its words
  std::string sender;     // after "-f"
  std::string subject;    // after "-s"
  std::string file;       // after "-x": the message text's file, a DOS path
};

// Reads the command from the command tail's words. The switches are found from the end,
// so the recipient, the part a board operator types, may hold any word. False with a
// reason when the words are not that command.
bool parse_mail_command(const std::vector<std::string>& words, MailCommand& command, std::string& problem);

}  // namespace adapters
