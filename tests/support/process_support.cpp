#include "tests/support/process_support.hpp"

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/support/test_support.hpp"

namespace {

constexpr int GONE_CHECKS = 300;
constexpr auto GONE_PAUSE = std::chrono::milliseconds(10);

bool has_ended(pid_t pid) {
  std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
  size_t name_end = stat.rfind(')');
  if (stat.empty() || name_end == std::string::npos || name_end + 2 >= stat.size()) return true;
  char state = stat[name_end + 2];
  return state == 'Z' || state == 'X';
}

}  // namespace

bool wait_until_gone(pid_t pid) {
  for (int i = 0; i < GONE_CHECKS; ++i) {
    if (has_ended(pid)) return true;
    std::this_thread::sleep_for(GONE_PAUSE);
  }
  return false;
}

std::vector<pid_t> processes_naming(const std::string& text) {
  std::vector<pid_t> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    pid_t pid = static_cast<pid_t>(std::stol(name));
    std::string command = read_file("/proc/" + name + "/cmdline");
    if (command.find(text) != std::string::npos && !has_ended(pid)) found.push_back(pid);
  }
  return found;
}
