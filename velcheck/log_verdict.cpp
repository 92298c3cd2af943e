#include "velcheck/log_verdict.hpp"

#include <sstream>

namespace {

constexpr const char* FINAL_MARK = "Final-";
// The verdict line's cells, as the activity log writes them.
const char* const STAGE_NAMES[] = {"Integrity", "Virus test", "Conversion"};

std::string without_line_end(std::string line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  return line;
}

std::string word_after(const std::string& line, size_t at) {
  size_t end = line.find(' ', at);
  return line.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

void read_verdict_line(const std::string& line, LogVerdict& verdict) {
  size_t final_at = line.rfind(FINAL_MARK);
  if (final_at == std::string::npos || line.rfind("   ", 0) != 0) return;
  verdict.found = true;
  verdict.final_word = word_after(line, final_at + std::char_traits<char>::length(FINAL_MARK));
  verdict.final_verdict = final_verdict_of_word(verdict.final_word);
  verdict.failed_stages.clear();
  for (const char* stage : STAGE_NAMES) {
    size_t at = line.find(std::string(stage) + "-");
    if (at != std::string::npos && word_after(line, at + std::char_traits<char>::length(stage) + 1) == "FAIL") {
      verdict.failed_stages.push_back(stage);
    }
  }
}

}  // namespace

LogVerdict read_log_verdict(const std::string& appended) {
  LogVerdict verdict;
  std::istringstream text(appended);
  for (std::string raw; std::getline(text, raw);) {
    std::string line = without_line_end(raw);
    if (line.empty()) continue;
    verdict.lines.push_back(line);
    read_verdict_line(line, verdict);
  }
  return verdict;
}
