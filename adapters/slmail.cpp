// SLMAIL: "S MAIL -tNAME -f FROM -s SUBJECT -x FILE" delivers the file's text as one mail
// message, through the system's mailer when the settings name one, else into the
// recipient's Maildir below the board's mail directory; 0 delivered, 1 bad command line,
// 2 the file could not be read, 3 not delivered.
#include "adapters/adapter_mains.hpp"
#include <ctime>
#include <string>

#include "adapters/board/mail_command.hpp"
#include "adapters/board/mail_message.hpp"
#include "adapters/board/maildir.hpp"
#include "adapters/board/mailer.hpp"
#include "adapters/common/command_line.hpp"
#include "adapters/common/dos_files.hpp"
#include "adapters/common/host_tool.hpp"
#include "adapters/common/messages.hpp"
#include "adapters/common/settings.hpp"
#include "adapters/common/startup.hpp"
#include "platform/text_file.hpp"

namespace adapters {
namespace {

constexpr int SLMAIL_DELIVERED = 0;
constexpr int SLMAIL_BAD_COMMAND = 1;
constexpr int SLMAIL_NO_TEXT = 2;
constexpr int SLMAIL_NOT_DELIVERED = 3;

int failed(int code, const std::string& problem) {
  note(problem);
  return code;
}

}  // namespace
}  // namespace adapters

using namespace adapters;

int adapters::slmail_main(int argc, char** argv) {
  start_adapter("SLMAIL", argc, argv, "slmail.exe S MAIL -tNAME -f FROM -s SUBJECT -x FILE\n");
  install_interrupt_handlers();
  MailCommand command;
  std::string problem;
  if (!parse_mail_command(tail_words(argc, argv), command, problem)) return failed(SLMAIL_BAD_COMMAND, problem);
  std::string body;
  if (!read_text_file(command.file, body)) return failed(SLMAIL_NO_TEXT, "cannot read " + command.file);
  std::string host = mail_host_name();
  std::string unique = unique_delivery_name(host);
  std::string message = mail_message(command, body, unique, host, std::time(nullptr), adapter_settings.mail_from);
  bool delivered = false;
  if (!adapter_settings.mail_command.empty()) {
    delivered = deliver_through_mailer(adapter_settings.mail_command, message, problem);
  } else {
    std::string box = mailbox_name(command.recipient);
    delivered = deliver_to_maildir(absolute_host_path(adapter_settings.mail_dir), box, unique, message, problem);
  }
  if (!delivered) {
    return failed(SLMAIL_NOT_DELIVERED, "mail to " + command.recipient + " not delivered: " + problem);
  }
  return SLMAIL_DELIVERED;
}
