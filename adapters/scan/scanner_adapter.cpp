#include "adapters/scan/scanner_adapter.hpp"

#include <string>
#include <vector>

#include "adapters/common/adapter_info.hpp"
#include "adapters/common/command_line.hpp"
#include "adapters/common/dos_files.hpp"
#include "adapters/common/host_tool.hpp"
#include "adapters/common/messages.hpp"
#include "adapters/common/settings.hpp"
#include "platform/dos_path.hpp"

namespace adapters {

namespace {

constexpr const char* ALL_FILES = "*.*";

const ScannerSwitch* find_switch(const ScannerAdapter& scanner, const std::string& word) {
  for (const ScannerSwitch& row : scanner.switches) {
    if (same_word(row.text, word)) return &row;
  }
  return nullptr;
}

bool apply_switch(const ScannerAdapter& scanner, const std::string& word, ScanTarget& target) {
  const ScannerSwitch* row = find_switch(scanner, word);
  if (row == nullptr) {
    note("switch not taken: " + word);
    return false;
  }
  if (row->effect == SwitchEffect::SUBDIRECTORIES) target.subdirectories = true;
  if (row->effect == SwitchEffect::NO_SUBDIRECTORIES) target.subdirectories = false;
  return true;
}

// The target names every file of a directory, as velmoro gives it: "DIR\*.*".
bool take_target(const std::string& word, ScanTarget& target) {
  if (dos_name_part(word) != ALL_FILES) {
    note("target not taken (DIR\\*.* expected): " + word);
    return false;
  }
  target.dir = absolute_host_path(dos_directory_part(word));
  return true;
}

bool read_command(const ScannerAdapter& scanner, std::vector<std::string> words, ScanTarget& target) {
  if (words.empty()) {
    note("no target given");
    return false;
  }
  std::string target_word = scanner.target_place == TargetPlace::LAST ? words.back() : words.front();
  words.erase(scanner.target_place == TargetPlace::LAST ? words.end() - 1 : words.begin());
  if (!take_target(target_word, target)) return false;
  for (const std::string& word : words) {
    if (!apply_switch(scanner, word, target)) return false;
  }
  return true;
}

int code_of(const ScannerAdapter& scanner, ScanVerdict verdict) {
  for (const ScannerCode& row : scanner.codes) {
    if (row.verdict == verdict) return row.code;
  }
  return 2;
}

// The last line on standard error, the one velmoro reports: the finding of an infected
// scan, or why a failed scan was not made, so that a failure never reads like a virus.
std::string verdict_text(ScanVerdict verdict, const std::string& reason) {
  if (verdict == ScanVerdict::CLEAN) return "no viruses found";
  if (verdict == ScanVerdict::INFECTED) return reason.empty() ? "virus found" : "virus found: " + reason;
  return reason.empty() ? "scan not completed" : reason + ": scan not completed";
}

std::string scanner_usage(const ScannerAdapter& scanner) {
  std::string switches;
  for (const ScannerSwitch& entry : scanner.switches) switches += std::string(" [") + entry.text + "]";
  std::string file = adapter_file_name(scanner.name);
  if (scanner.target_place == TargetPlace::FIRST) return file + " DIR\\*.*" + switches + "\n";
  return file + switches + " DIR\\*.*\n";
}

}  // namespace

int run_scanner_adapter(const ScannerAdapter& scanner, int argc, char** argv) {
  if (answer_info_request(argc, argv, scanner.name, scanner_usage(scanner))) return 0;
  set_program_name(scanner.name);
  install_interrupt_handlers();
  load_adapter_settings(adapter_settings_path());
  ScanTarget target;
  ScanVerdict verdict = ScanVerdict::FAILED;
  std::string reason = "command line not taken";
  if (read_command(scanner, tail_words(argc, argv), target)) verdict = scan_target(target, reason);
  if (interrupted()) {
    verdict = ScanVerdict::FAILED;
    reason = "interrupted";
  }
  note(verdict_text(verdict, reason));
  return code_of(scanner, verdict);
}

}  // namespace adapters
