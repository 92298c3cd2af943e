/*
 * Builds a mail subject from a report's text. The body loses its colour codes and is split into
 * lines; the first line yields the file name and the last matching line the verdict. Both must be
 * found, or the caller's fallback is returned unchanged.
 */
#include "adapters/board/report_subject.hpp"

#include <vector>

#include "adapters/board/colour_codes.hpp"

namespace adapters {

namespace {

constexpr const char* UPLOADED = " uploaded the file ";
constexpr const char* SIZE_END = " bytes).";
// A DOS name is far shorter; a longer "name" is no name of an upload.
constexpr size_t MAX_SUBJECT_NAME = 64;

struct VerdictLine {
  const char* line;  // the whole line, colour codes left out
  const char* word;
};

// Lines are compared whole and exactly, blanks included, so a change in the report's wording must
// be repeated here or the fallback subject is used.
const VerdictLine VERDICT_LINES[] = {
    {"File passed all tests  OK .", "passed"},
    {"File was KEPT in the upload directory, not passed.", "kept"},
    {"File has been MOVED.", "moved"},
    {"File has been DELETED.", "deleted"},
    {"File was SKIPPED.", "skipped"},
};

// A final line end adds no empty line: "a\r\nb\n" gives "a" and "b".
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

bool ends_with(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The name between the last UPLOADED and the size; the caller's name before it may hold
// anything, the file's name holds no blank.
std::string uploaded_name(const std::string& line) {
  if (!ends_with(line, SIZE_END)) return "";
  // Searching from the end keeps a " (" in the caller's name from being taken for the size. In
  // "JOE (X) uploaded the file A.ZIP (120 bytes)." the last one is found, the loop checks "120",
  // and the name is "A.ZIP".
  size_t open = line.rfind(" (");
  if (open == std::string::npos) return "";
  for (size_t at = open + 2; at < line.size() - std::string(SIZE_END).size(); ++at) {
    if (line[at] < '0' || line[at] > '9') return "";
  }
  size_t marker = line.rfind(UPLOADED, open);
  if (marker == std::string::npos) return "";
  std::string name = line.substr(marker + std::string(UPLOADED).size(), open - marker - std::string(UPLOADED).size());
  if (name.empty() || name.size() > MAX_SUBJECT_NAME || name.find(' ') != std::string::npos) return "";
  return name;
}

const char* last_verdict(const std::vector<std::string>& lines) {
  // Counts down to 1 and reads at - 1, since an unsigned index would wrap below 0.
  for (size_t at = lines.size(); at > 0; --at) {
    for (const VerdictLine& verdict : VERDICT_LINES) {
      if (lines[at - 1] == verdict.line) return verdict.word;
    }
  }
  return nullptr;
}

}  // namespace

std::string report_subject(const std::string& body, const std::string& fallback) {
  std::vector<std::string> lines = lines_of(without_colour_codes(body));
  // An empty body has no first line to read.
  if (lines.empty()) return fallback;
  std::string name = uploaded_name(lines[0]);
  const char* verdict = last_verdict(lines);
  if (name.empty() || verdict == nullptr) return fallback;
  return "Upload report: " + name + " " + verdict;
}

}  // namespace adapters
