#include "adapters/board/mailer.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include "adapters/common/dos_files.hpp"
#include "adapters/common/host_tool.hpp"
#include "adapters/common/write_all.hpp"

namespace adapters {

namespace {

constexpr const char* MESSAGE_TEMPLATE = "/velmoro-mail-XXXXXX";

// The message goes through a private file, not a pipe: a mailer that reads nothing can
// then never block us, and its time limit still ends it.
std::string write_message_file(const std::string& message) {
  const char* temporary = getenv("TMPDIR");
  std::string path = (temporary != nullptr && temporary[0] == '/') ? temporary : "/tmp";
  path += MESSAGE_TEMPLATE;
  int fd = mkostemp(path.data(), O_CLOEXEC);
  if (fd < 0) return "";
  bool written = write_all(fd, message);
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
  ToolCall call = make_tool_call(command[0], std::vector<std::string>(command.begin() + 1, command.end()),
                                 host_directory_part(input));
  call.input_file = input;
  ToolRun run = run_host_tool(call);
  unlink(input.c_str());
  if (run.end == ToolEnd::EXITED && run.code == 0) return true;
  problem = run_failure(command[0], run);
  return false;
}

}  // namespace adapters
