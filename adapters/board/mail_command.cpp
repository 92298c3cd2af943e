#include "adapters/board/mail_command.hpp"

#include "adapters/common/command_line.hpp"

namespace adapters {

namespace {

constexpr size_t NOT_FOUND = static_cast<size_t>(-1);
constexpr size_t FIRST_AFTER_RECIPIENT = 3;  // "S", "MAIL", "-tNAME"

// The last word equal to the switch in [begin, end); NOT_FOUND when there is none.
size_t last_switch(const std::vector<std::string>& words, size_t begin, size_t end, const char* name) {
  for (size_t at = end; at > begin; --at) {
    if (same_word(words[at - 1], name)) return at - 1;
  }
  return NOT_FOUND;
}

std::string joined(const std::vector<std::string>& words, size_t begin, size_t end) {
  std::string text;
  for (size_t at = begin; at < end; ++at) text += (text.empty() ? "" : " ") + words[at];
  return text;
}

bool starts_command(const std::vector<std::string>& words) {
  return words.size() >= FIRST_AFTER_RECIPIENT && same_word(words[0], "S") && same_word(words[1], "MAIL") &&
         words[2].size() >= 2 && same_word(words[2].substr(0, 2), "-t");
}

bool fields_fit(const MailCommand& command, std::string& problem) {
  if (command.recipient.empty() || command.sender.empty() || command.subject.empty() || command.file.empty()) {
    problem = "recipient, sender, subject and file must not be empty";
  } else if (command.recipient.size() > MAX_MAIL_NAME || command.sender.size() > MAX_MAIL_NAME) {
    problem = "names are limited to " + std::to_string(MAX_MAIL_NAME) + " characters";
  } else if (command.subject.size() > MAX_MAIL_SUBJECT) {
    problem = "the subject is limited to " + std::to_string(MAX_MAIL_SUBJECT) + " characters";
  }
  return problem.empty();
}

}  // namespace

bool parse_mail_command(const std::vector<std::string>& words, MailCommand& command, std::string& problem) {
  problem.clear();
  if (!starts_command(words)) {
    problem = "expected S MAIL -tNAME -f FROM -s SUBJECT -x FILE";
    return false;
  }
  size_t file_at = last_switch(words, FIRST_AFTER_RECIPIENT, words.size(), "-x");
  size_t subject_at = file_at == NOT_FOUND ? NOT_FOUND : last_switch(words, FIRST_AFTER_RECIPIENT, file_at, "-s");
  size_t sender_at = subject_at == NOT_FOUND ? NOT_FOUND : last_switch(words, FIRST_AFTER_RECIPIENT, subject_at, "-f");
  if (sender_at == NOT_FOUND) {
    problem = "expected -f FROM -s SUBJECT -x FILE after the recipient";
    return false;
  }
  std::string first = words[2].substr(2);
  std::string rest = joined(words, FIRST_AFTER_RECIPIENT, sender_at);
  command.recipient = first + (!first.empty() && !rest.empty() ? " " : "") + rest;
  command.sender = joined(words, sender_at + 1, subject_at);
  command.subject = joined(words, subject_at + 1, file_at);
  command.file = joined(words, file_at + 1, words.size());
  return fields_fit(command, problem);
}

}  // namespace adapters
