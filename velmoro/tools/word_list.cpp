#include "velmoro/tools/word_list.hpp"

#include "platform/ascii_case.hpp"
#include "platform/text_file.hpp"

namespace {

// The separators of the C library's word scanning: blank, tab and the line characters.
bool is_separator(int ch) {
  return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\v' || ch == '\f';
}

// Skips separators; the first character of the next word, or -1 at the end of the file.
int skip_separators(DosFile* file) {
  int ch = file_getc(file);
  while (ch != -1 && is_separator(ch)) ch = file_getc(file);
  return ch;
}

// Reads one word starting with ch; too_long is set when it passed the limit, and then
// only the first max_length characters are kept in memory.
void read_word(DosFile* file, int ch, size_t max_length, std::string& word, bool& too_long) {
  word.clear();
  too_long = false;
  size_t length = 0;
  for (; ch != -1 && !is_separator(ch); ch = file_getc(file)) {
    if (++length > max_length) {
      too_long = true;
    } else {
      word += static_cast<char>(ch);
    }
  }
}

}  // namespace

bool open_word_list(WordList& list, const std::string& file_name, size_t max_length) {
  list.file = file_open(file_name, "rt");
  list.max_length = max_length;
  return list.file != nullptr;
}

bool next_word(WordList& list, std::string& entry) {
  if (!list.file) return false;
  for (;;) {
    int ch = skip_separators(list.file);
    if (ch == -1) return false;
    bool too_long = false;
    read_word(list.file, ch, list.max_length, entry, too_long);
    if (too_long) continue;
    entry = upper_ascii(entry);
    return entry != "END";
  }
}

void close_word_list(WordList& list) {
  if (list.file) file_close(list.file);
  list.file = nullptr;
}

bool word_matches(const std::string& entry, const std::string& upper_name) {
  return !entry.empty() && upper_name.find(entry) != std::string::npos;
}
