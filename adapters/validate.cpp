// VALIDATE: "USER NAME /Alevel /Flevel" or "/Alevel /Flevel /UUSER_NAME" sets the user's
// BBS access (/A) and files access (/F) in the board's user list, and logs each change with
// the old and new levels in validate.log beside the list; 0 done, 1 unknown user, 2 bad
// command line, 3 the list could not be read, 4 the list could not be rewritten.
#include "adapters/adapter_mains.hpp"
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "adapters/board/user_list_rewrite.hpp"
#include "adapters/board/access_change.hpp"
#include "adapters/board/access_command.hpp"
#include "adapters/board/user_list.hpp"
#include "adapters/common/command_line.hpp"
#include "adapters/common/dos_files.hpp"
#include "adapters/common/host_tool.hpp"
#include "adapters/common/messages.hpp"
#include "adapters/common/settings.hpp"
#include "adapters/common/startup.hpp"
#include "platform/control_escape.hpp"
#include "platform/local_time.hpp"
#include "platform/text_file.hpp"

namespace adapters {
namespace {

constexpr int VALIDATE_DONE = 0;
constexpr int VALIDATE_UNKNOWN_USER = 1;
constexpr int VALIDATE_BAD_COMMAND = 2;
constexpr int VALIDATE_NO_LIST = 3;
constexpr int VALIDATE_NOT_WRITTEN = 4;
const char* const LOG_NAME = "validate.log";

int failed(int code, const std::string& problem) {
  note(problem);
  return code;
}

bool read_list(const std::string& host_path, std::string& bytes) {
  if (!is_host_file(host_path)) return false;
  std::ifstream file(host_path, std::ios::binary);
  bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return !file.bad();
}

// Appends a dated line to the log beside the list; velmoro leaves this program's output
// on its own screen, so the log is where the operator reads what changed. The text names
// the caller, so it is escaped to stay one line.
void log_line(const std::string& list_path, const std::string& text) {
  int year, month, day, hour, minute, second;
  clock_local_time(year, month, day, hour, minute, second);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d ", year, month, day, hour, minute, second);
  std::string log_path = list_path.substr(0, list_path.rfind('/') + 1) + LOG_NAME;
  if (!append_text_file(log_path, stamp + escape_controls(text) + "\n")) note("cannot write " + log_path);
}

}  // namespace
}  // namespace adapters

using namespace adapters;

int adapters::validate_main(int argc, char** argv) {
  start_adapter("VALIDATE", argc, argv, "validate.exe USER NAME [/Alevel] [/Flevel]\n"
               "       validate.exe [/Alevel] [/Flevel] /UUSER_NAME\n");
  install_interrupt_handlers();
  AccessCommand command;
  std::string problem;
  if (!parse_access_command(tail_words(argc, argv), command, problem)) return failed(VALIDATE_BAD_COMMAND, problem);
  std::string list_path = absolute_host_path(adapter_settings.user_list);
  std::string bytes;
  if (!read_list(list_path, bytes)) return failed(VALIDATE_NO_LIST, "cannot read the user list " + list_path);
  UserList list = parse_user_list(bytes);
  std::vector<AccessChange> changes = apply_access(list, command);
  if (changes.empty()) {
    log_line(list_path, command.name + ": unknown user, nothing changed");
    return failed(VALIDATE_UNKNOWN_USER, "unknown user: " + command.name);
  }
  if (!replace_file(list_path, user_list_bytes(list), problem)) return failed(VALIDATE_NOT_WRITTEN, problem);
  for (const AccessChange& change : changes) log_line(list_path, access_change_text(change, command));
  return VALIDATE_DONE;
}
