#include "common/config_check.hpp"

#include <cctype>
#include <cstdlib>

#include "common/archive_kinds.hpp"
#include "common/config.hpp"
#include "platform/control_escape.hpp"

namespace {

enum class LineKind { WORD, WHOLE_LINE, NUMBER, LETTER };

struct LineRule {
  LineKind kind;
  int width;            // WORD, WHOLE_LINE: characters a value keeps plus one
  const char* letters;  // LETTER: the letters allowed, either case
};

constexpr LineRule PATH{LineKind::WORD, PATH_WIDTH, ""};
constexpr LineRule NUMBER{LineKind::NUMBER, 0, ""};
constexpr LineRule YES_NO{LineKind::LETTER, 0, "YN"};

// The 36 lines in order, as the readers take them.
const LineRule LINE_RULES[CONFIG_LINES] = {
    PATH, PATH, PATH, PATH, PATH, PATH, PATH, PATH, PATH,  // 1-9
    {LineKind::WHOLE_LINE, PARAMS_LINE_TAKEN, ""},          // 10
    PATH, PATH, PATH, PATH,                                 // 11-14
    {LineKind::LETTER, 0, conversion_letter_choices()}, YES_NO, {LineKind::LETTER, 0, "ABC"},  // 15-17
    NUMBER, NUMBER,                                         // 18-19
    {LineKind::WORD, ADDED_FILE_WIDTH, ""}, {LineKind::LETTER, 0, "AB"}, YES_NO,  // 20-22
    PATH, PATH, PATH, YES_NO,                               // 23-26
    {LineKind::WORD, RECIPIENT_WIDTH, ""}, {LineKind::WORD, RECIPIENT_WIDTH, ""},  // 27-28
    {LineKind::LETTER, 0, "ABCD"}, NUMBER, NUMBER, YES_NO,  // 29-32
    NUMBER, NUMBER, NUMBER, YES_NO,                         // 33-36
};

// A value as the message quotes it: at most 40 characters.
std::string quoted(const std::string& value) {
  if (value.size() > 40) return "\"" + value.substr(0, 40) + "...\"";
  return "\"" + value + "\"";
}

std::string trimmed(const std::string& text) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool has_control(const std::string& text) {
  for (unsigned char ch : text) {
    if ((ch < 0x20 && ch != '\t') || ch == 0x7F) return true;
  }
  return false;
}

// "%i" and "%u" numbers: an optional sign, then decimal, 0x hexadecimal or 0 octal,
// within the 16 bits the fields hold.
bool is_number(const std::string& value) {
  if (value.empty()) return false;
  const char* start = value.c_str();
  char* end = nullptr;
  long long number = std::strtoll(start, &end, 0);
  return end != start && *end == '\0' && number >= -32768 && number <= 65535;
}

std::string word_problem(const std::string& value, int width) {
  if (value.empty()) return "is empty, so every setting after it is read one line early";
  if (value.find_first_of(" \t") != std::string::npos) {
    return quoted(value) + " holds a blank, so the settings after it are read out of place";
  }
  if (static_cast<int>(value.size()) > width - 1) {
    return quoted(value) + " is longer than " + std::to_string(width - 1) + " characters and is cut";
  }
  return "";
}

std::string letter_problem(const std::string& value, const char* letters) {
  if (value.empty()) return "is empty, so every setting after it is read one line early";
  char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])));
  if (value.size() == 1 && std::string(letters).find(letter) != std::string::npos) return "";
  std::string allowed;
  for (const char* at = letters; *at; ++at) allowed += std::string(allowed.empty() ? "" : ", ") + *at;
  return quoted(value) + " is not one of " + allowed;
}

std::string line_problem(const std::string& raw, const LineRule& rule) {
  if (has_control(raw)) return quoted(raw) + " holds a control character";
  std::string value = trimmed(raw);
  switch (rule.kind) {
    case LineKind::WORD:
      return word_problem(value, rule.width);
    case LineKind::WHOLE_LINE:
      // The word before it takes the blanks after it, an empty line's end included.
      if (value.empty()) return "is empty, so every setting after it is read one line early";
      if (static_cast<int>(raw.size()) > rule.width - 1) {
        return quoted(raw) + " is longer than " + std::to_string(rule.width - 1) + " characters and is cut";
      }
      return "";
    case LineKind::NUMBER:
      if (value.empty()) return "is empty, so every setting after it is read one line early";
      return is_number(value) ? "" : quoted(value) + " is not a number from -32768 to 65535";
    case LineKind::LETTER:
      return letter_problem(value, rule.letters);
  }
  return "";
}

}  // namespace

std::vector<ConfigProblem> check_config_text(const std::string& text) {
  std::vector<ConfigProblem> problems;
  size_t start = 0;
  for (int line = 1; line <= CONFIG_LINES; ++line) {
    if (start >= text.size()) {
      problems.push_back({line, "is missing: the file ends after line " + std::to_string(line - 1) +
                                    " of " + std::to_string(CONFIG_LINES) +
                                    ", and the settings from here on keep their defaults"});
      break;
    }
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string raw = text.substr(start, end - start);
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    std::string what = line_problem(raw, LINE_RULES[line - 1]);
    if (!what.empty()) problems.push_back({line, what});
    start = end + 1;
  }
  return problems;
}

std::string config_problem_text(const std::string& file_name, const ConfigProblem& problem) {
  return escape_controls(file_name + " line " + std::to_string(problem.line) + ": " + problem.what);
}
