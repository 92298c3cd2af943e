/*
 * Turns the program's arguments into words and tries them against each command form in turn. A
 * form matches when it has as many words as the tail and every word fits its place; placeholders
 * store the word in the request, literals only compare. The first match wins, so the order of the
 * forms matters where a placeholder could also take another form's literal.
 */
#include "adapters/common/command_line.hpp"

#include "platform/ascii_case.hpp"

namespace adapters {

namespace {

constexpr size_t Z_PREFIX_LENGTH = 2;  // "-z"

std::string* request_part(Request& request, const std::string& placeholder) {
  if (placeholder == WORD_ARCHIVE) return &request.archive;
  if (placeholder == WORD_TARGET) return &request.target;
  if (placeholder == WORD_FILES) return &request.files;
  if (placeholder == WORD_COMMENT || placeholder == WORD_Z_COMMENT) return &request.comment;
  return nullptr;
}

bool match_word(const std::string& pattern, const std::string& word, Request& request) {
  if (pattern == WORD_Z_COMMENT) {
    // A bare "-z" is refused because no file name follows; "-Znote.txt" matches and gives the
    // comment "note.txt".
    if (word.size() <= Z_PREFIX_LENGTH || !same_word(word.substr(0, Z_PREFIX_LENGTH), "-z")) return false;
    request.comment = word.substr(Z_PREFIX_LENGTH);
    return true;
  }
  if (std::string* part = request_part(request, pattern)) {
    *part = word;
    return true;
  }
  return same_word(pattern, word);
}

// A form that fills the whole array has no null at its end, so the count must stop at
// MAX_FORM_WORDS as well.
size_t form_length(const CommandForm& form) {
  size_t length = 0;
  while (length < MAX_FORM_WORDS && form.words[length] != nullptr) ++length;
  return length;
}

bool match_form(const CommandForm& form, const std::vector<std::string>& words, Request& request) {
  // Equal lengths also guarantee that no null word is reached in the loop below.
  if (form_length(form) != words.size()) return false;
  // Parts are collected in a copy, so a form that fails halfway leaves nothing behind in the
  // caller's request.
  Request candidate;
  candidate.operation = form.operation;
  for (size_t i = 0; i < words.size(); ++i) {
    if (!match_word(form.words[i], words[i], candidate)) return false;
  }
  request = candidate;
  return true;
}

}  // namespace

std::vector<std::string> tail_words(int argc, char** argv) {
  std::string tail;
  // Quoting is lost on purpose of the join: the arguments "a b" and "c" come out as three words.
  for (int i = 1; i < argc; ++i) tail += (i > 1 ? " " : "") + std::string(argv[i]);
  std::vector<std::string> words;
  std::string word;
  for (char ch : tail) {
    if (ch != ' ' && ch != '\t') {
      word += ch;
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

bool match_command(std::span<const CommandForm> forms, const std::vector<std::string>& words,
                   Request& request) {
  for (const CommandForm& form : forms) {
    if (match_form(form, words, request)) return true;
  }
  return false;
}

bool same_word(const std::string& a, const std::string& b) { return upper_ascii(a) == upper_ascii(b); }

}  // namespace adapters
