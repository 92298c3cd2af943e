#include "adapters/board/access_command.hpp"

namespace adapters {

namespace {

constexpr int LOWEST_LEVEL = -32768;
constexpr int HIGHEST_LEVEL = 32767;
constexpr size_t MAX_LEVEL_DIGITS = 5;

struct AccessSwitch {
  char letter;
  bool AccessCommand::* given;
  int AccessCommand::* level;
};

const AccessSwitch ACCESS_SWITCHES[] = {
    {'A', &AccessCommand::set_bbs, &AccessCommand::bbs_level},
    {'F', &AccessCommand::set_files, &AccessCommand::files_level},
};

bool is_switch(const std::string& word) { return word.size() >= 2 && word[0] == '/'; }

// Takes one switch word into the command; false for an unknown, repeated or bad one.
bool take_switch(const std::string& word, AccessCommand& command, std::string& problem) {
  char letter = word[1] >= 'a' && word[1] <= 'z' ? static_cast<char>(word[1] - 'a' + 'A') : word[1];
  for (const AccessSwitch& row : ACCESS_SWITCHES) {
    if (row.letter != letter) continue;
    if (command.*row.given) {
      problem = "switch given twice: " + word;
    } else if (!parse_level(word.substr(2), command.*row.level)) {
      problem = "bad level: " + word;
    }
    command.*row.given = true;
    return problem.empty();
  }
  problem = "unknown switch: " + word;
  return false;
}

}  // namespace

bool parse_level(const std::string& text, int& level) {
  size_t digits_at = !text.empty() && text[0] == '-' ? 1 : 0;
  size_t digits = text.size() - digits_at;
  if (digits == 0 || digits > MAX_LEVEL_DIGITS) return false;
  int value = 0;
  for (size_t at = digits_at; at < text.size(); ++at) {
    if (text[at] < '0' || text[at] > '9') return false;
    value = value * 10 + (text[at] - '0');
  }
  value = digits_at == 1 ? -value : value;
  if (value < LOWEST_LEVEL || value > HIGHEST_LEVEL) return false;
  level = value;
  return true;
}

bool parse_access_command(const std::vector<std::string>& words, AccessCommand& command, std::string& problem) {
  problem.clear();
  command = AccessCommand();
  size_t name_end = words.size();
  while (name_end > 0 && is_switch(words[name_end - 1])) {
    if (!take_switch(words[name_end - 1], command, problem)) return false;
    --name_end;
  }
  for (size_t at = 0; at < name_end; ++at) command.name += (at == 0 ? "" : " ") + words[at];
  if (command.name.empty() || (!command.set_bbs && !command.set_files)) {
    problem = "expected USER NAME /Alevel /Flevel";
    return false;
  }
  return true;
}

}  // namespace adapters
