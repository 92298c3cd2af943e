#include "adapters/scan/clamd_timeout_mark.hpp"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/board_dir.hpp"
#include "platform/replace_file.hpp"

namespace adapters {

namespace {

// The run's identity is short; a longer file is not a mark.
constexpr std::streamsize MAX_MARK_BYTES = 64;
// After the command's closing parenthesis in /proc/PID/stat, the start time is the 20th
// field (the 22nd of the line).
constexpr int START_TIME_FIELD = 20;

// "PID START" for the process that started us, or "" when /proc does not say.
std::string run_identity() {
  pid_t parent = getppid();
  std::ifstream stat("/proc/" + std::to_string(parent) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return "";
  // The command may hold blanks and parentheses; the fields resume after the last ')'.
  size_t close = line.rfind(')');
  if (close == std::string::npos) return "";
  std::istringstream fields(line.substr(close + 1));
  std::string field;
  for (int i = 0; i < START_TIME_FIELD && fields >> field; ++i) {
  }
  if (field.empty() || field.find_first_not_of("0123456789") != std::string::npos) return "";
  return std::to_string(parent) + " " + field;
}

std::string read_mark(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::string bytes(MAX_MARK_BYTES + 1, '\0');
  file.read(bytes.data(), MAX_MARK_BYTES + 1);
  bytes.resize(static_cast<size_t>(file.gcount()));
  return bytes;
}

}  // namespace

std::string clamd_timeout_file() {
  const char* board = std::getenv(BOARD_DIR_VARIABLE);
  if (board == nullptr || board[0] != '/') return "";
  std::string dir = board;
  if (dir.back() != '/') dir += '/';
  return dir + CLAMD_TIMEOUT_FILE_NAME;
}

bool clamd_timed_out_this_run() {
  std::string path = clamd_timeout_file();
  std::string identity = run_identity();
  if (path.empty() || identity.empty()) return false;
  return read_mark(path) == identity + "\n";
}

void remember_clamd_timeout() {
  std::string path = clamd_timeout_file();
  std::string identity = run_identity();
  if (path.empty() || identity.empty()) return;
  // Written only as a plain file of its own: never through a link to another file.
  std::error_code error;
  auto status = std::filesystem::symlink_status(path, error);
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) return;
  std::string problem;
  replace_file(path, identity + "\n", problem);
}

}  // namespace adapters
