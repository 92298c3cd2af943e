#include "adapters/board/access_command.hpp"

namespace adapters {

namespace {

constexpr int LOWEST_LEVEL = -32768;
constexpr int HIGHEST_LEVEL = 32767;
constexpr size_t MAX_LEVEL_DIGITS = 5;
constexpr char NAME_SWITCH = 'U';
constexpr char NAME_BLANK = '_';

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

char switch_letter(const std::string& word) {
  return word[1] >= 'a' && word[1] <= 'z' ? static_cast<char>(word[1] - 'a' + 'A') : word[1];
}

// Takes one level switch word into the command; false for an unknown, repeated or bad one.
bool take_switch(const std::string& word, AccessCommand& command, std::string& problem) {
  char letter = switch_letter(word);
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

// The name switch's word holds the whole name, '_' for each blank, so that no part of the
// name can ever be read as a switch of its own.
bool take_name_switch(const std::string& word, bool& named, AccessCommand& command, std::string& problem) {
  if (named) {
    problem = "switch given twice: " + word;
    return false;
  }
  named = true;
  for (char ch : word.substr(2)) command.name += ch == NAME_BLANK ? ' ' : ch;
  return true;
}

// "/Alevel /Flevel /UNAME": every word a switch, the name in exactly one of them.
bool parse_switch_form(const std::vector<std::string>& words, AccessCommand& command, std::string& problem) {
  bool named = false;
  for (const std::string& word : words) {
    if (!is_switch(word)) {
      problem = "not a switch: " + word;
      return false;
    }
    bool taken = switch_letter(word) == NAME_SWITCH ? take_name_switch(word, named, command, problem)
                                                     : take_switch(word, command, problem);
    if (!taken) return false;
  }
  return true;
}

// "USER NAME /Alevel /Flevel": switches are taken from the end, the words before them are
// the name.
bool parse_typed_form(const std::vector<std::string>& words, AccessCommand& command, std::string& problem) {
  size_t name_end = words.size();
  while (name_end > 0 && is_switch(words[name_end - 1])) {
    if (!take_switch(words[name_end - 1], command, problem)) return false;
    --name_end;
  }
  for (size_t at = 0; at < name_end; ++at) command.name += (at == 0 ? "" : " ") + words[at];
  return true;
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
  bool switch_form = !words.empty() && words[0].rfind('/', 0) == 0;
  bool parsed = switch_form ? parse_switch_form(words, command, problem) : parse_typed_form(words, command, problem);
  if (!parsed) return false;
  if (command.name.empty() || (!command.set_bbs && !command.set_files)) {
    problem = switch_form ? "expected /Alevel /Flevel /UUSER_NAME" : "expected USER NAME /Alevel /Flevel";
    return false;
  }
  return true;
}

}  // namespace adapters
