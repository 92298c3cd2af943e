#include "adapters/board/mailer.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include "adapters/common/dos_files.hpp"
#include "adapters/common/host_tool.hpp"
#include "platform/write_all.hpp"

namespace adapters {

namespace {

constexpr const char* MESSAGE_TEMPLATE = "/velmoro-mail-XXXXXX";

// Mailers that read a message on standard input as sendmail does, where a line of a lone
// "." ends it unless -oi (or -i) is given; they all take -oi.
const char* const SENDMAIL_LIKE[] = {"sendmail", "sendmail.postfix", "sendmail.sendmail", "exim", "exim4"};
const char* const WHOLE_INPUT_OPTIONS[] = {"-oi", "-i"};
constexpr const char* WHOLE_INPUT_OPTION = "-oi";

bool is_sendmail_like(const std::string& program) {
  std::string base = program.substr(program.rfind('/') + 1);
  for (const char* name : SENDMAIL_LIKE) {
    if (base == name) return true;
  }
  return false;
}

bool reads_whole_input(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    for (const char* option : WHOLE_INPUT_OPTIONS) {
      if (arg == option) return true;
    }
  }
  return false;
}

// The message goes through a private file, not a pipe: a mailer that reads nothing can
// then never block us, and its time limit still ends it.
std::string write_message_file(const std::string& message) {
  // A TMPDIR that is unset, empty or relative gives way to /tmp, so the path is absolute in every
  // case.
  const char* temporary = getenv("TMPDIR");
  std::string path = (temporary != nullptr && temporary[0] == '/') ? temporary : "/tmp";
  path += MESSAGE_TEMPLATE;
  // mkostemp puts the real name over the X's in path itself, which is why the same string can be
  // unlinked or returned below.
  int fd = mkostemp(path.data(), O_CLOEXEC);
  if (fd < 0) return "";
  bool written = write_all(fd, message);
  // close stands first so that it also runs after a failed write; its own error counts, as some
  // file systems report a lost write only there.
  written = close(fd) == 0 && written;
  if (!written) {
    unlink(path.c_str());
    return "";
  }
  return path;
}

std::string run_failure(const std::string& program, const ToolRun& run) {
  switch (run.end) {
    case ToolEnd::EXITED:
      return program + " ended with code " + std::to_string(run.code);
    case ToolEnd::NOT_STARTED:
      return program + " could not be started";
    case ToolEnd::TIMED_OUT:
      return program + " ran longer than the time limit";
    case ToolEnd::INTERRUPTED:
      return "interrupted";
    default:
      return program + " did not end normally";
  }
}

}  // namespace

std::vector<std::string> mailer_arguments(const std::vector<std::string>& command) {
  std::vector<std::string> args(command.begin() + (command.empty() ? 0 : 1), command.end());
  // Options go before any recipient named on the command line.
  if (!command.empty() && is_sendmail_like(command[0]) && !reads_whole_input(args)) {
    args.insert(args.begin(), WHOLE_INPUT_OPTION);
  }
  return args;
}

bool deliver_through_mailer(const std::vector<std::string>& command, const std::string& message,
                            std::string& problem) {
  problem.clear();
  if (command.empty() || command[0].empty() || command[0][0] != '/') {
    problem = "the mail command must start with an absolute path";
    return false;
  }
  std::string input = write_message_file(message);
  if (input.empty()) {
    problem = "cannot write the message for " + command[0];
    return false;
  }
  // The mailer works where its message lies, never in ours (the board's directory).
  ToolCall call = make_tool_call(command[0], mailer_arguments(command), host_directory_part(input));
  call.input_file = input;
  ToolRun run = run_host_tool(call);
  unlink(input.c_str());
  if (run.end == ToolEnd::EXITED && run.code == 0) return true;
  problem = run_failure(command[0], run);
  return false;
}

}  // namespace adapters
