#include "velcheck/arguments.hpp"

#include <vector>

#include "platform/control_escape.hpp"

namespace {

struct Switch {
  const char* word;
  bool VelcheckArguments::* flag;
  bool VelcheckRequest::* request_flag;
  bool value;
};

const Switch SWITCHES[] = {
    {"--json", &VelcheckArguments::json, nullptr, true},
    {"--no-mail", nullptr, &VelcheckRequest::mail, false},
    {"--no-log", nullptr, &VelcheckRequest::log, false},
};

bool take_switch(const std::string& word, VelcheckArguments& arguments) {
  for (const Switch& row : SWITCHES) {
    if (word != row.word) continue;
    if (row.flag != nullptr) arguments.*row.flag = row.value;
    if (row.request_flag != nullptr) arguments.request.*row.request_flag = row.value;
    return true;
  }
  return false;
}

}  // namespace

bool parse_arguments(int argc, char** argv, VelcheckArguments& arguments, std::string& problem) {
  std::vector<std::string> words;
  bool switches_end = false;
  for (int i = 1; i < argc; ++i) {
    std::string word = argv[i];
    if (!switches_end && word == "--") {
      switches_end = true;
    } else if (!switches_end && word.size() > 1 && word[0] == '-') {
      if (!take_switch(word, arguments)) {
        problem = "unknown option " + escape_controls(word) + " (a file of that name goes after \"--\")";
        return false;
      }
    } else {
      // Switches come first: whatever follows the file is the caller's name, as it is.
      switches_end = true;
      words.push_back(word);
    }
  }
  if (words.empty() || words.size() > 2 || words[0].empty()) {
    problem = words.size() > 2 ? "too many arguments" : "no FILE given";
    return false;
  }
  arguments.request.file = words[0];
  if (words.size() == 2) arguments.request.caller = words[1];
  return true;
}
