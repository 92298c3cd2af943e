/*
 * Reads the user list into lines and writes it back so that an untouched line keeps its exact
 * bytes. Each line is split into text and line end, and then tried as a user's line; one that
 * fails a check stays plain text with is_user false. Writing takes the fields only where changed
 * is set, so code that sets a level must set that flag too. Names are compared through a
 * normalized key, while the stored name stays as written.
 */
#include "adapters/board/user_list.hpp"

#include "adapters/board/access_command.hpp"

namespace adapters {

namespace {

constexpr char FIELD_SEPARATOR = '|';
constexpr size_t USER_FIELDS = 3;

std::string trimmed(const std::string& text) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::vector<std::string> fields_of(const std::string& text) {
  // Starting with one empty field makes the count one more than the separators: "A|5|" gives three
  // fields, the last one empty.
  std::vector<std::string> fields(1);
  for (char ch : text) {
    if (ch == FIELD_SEPARATOR) {
      fields.emplace_back();
    } else {
      fields.back() += ch;
    }
  }
  return fields;
}

void read_user_fields(UserLine& line) {
  if (line.text.empty() || line.text[0] == '#') return;
  std::vector<std::string> fields = fields_of(line.text);
  if (fields.size() != USER_FIELDS || trimmed(fields[0]).empty()) return;
  if (!parse_level(trimmed(fields[1]), line.bbs_level) || !parse_level(trimmed(fields[2]), line.files_level)) return;
  // The name is kept untrimmed, so a rebuilt line has the same blanks around it as before.
  line.name_field = fields[0];
  line.is_user = true;
}

UserLine split_line(const std::string& bytes, size_t begin, size_t end) {
  UserLine line;
  line.text = bytes.substr(begin, end - begin);
  line.end = end < bytes.size() ? "\n" : "";
  // The '\r' moves from the text to the line end; otherwise it would stick to the last level, and
  // a rebuilt line would lose it.
  if (!line.text.empty() && line.text.back() == '\r') {
    line.text.pop_back();
    line.end = "\r" + line.end;
  }
  read_user_fields(line);
  return line;
}

// The name in one form for comparing: upper case, '_' as a blank, single blanks.
std::string name_key(const std::string& name) {
  std::string key;
  bool blank = false;
  for (char ch : trimmed(name)) {
    if (ch == '_' || ch == ' ' || ch == '\t') {
      blank = true;
      continue;
    }
    // A blank is written only when another character follows, so "_john__doe_" becomes "JOHN DOE".
    if (blank && !key.empty()) key += ' ';
    blank = false;
    key += ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
  }
  return key;
}

}  // namespace

UserList parse_user_list(const std::string& bytes) {
  UserList list;
  size_t begin = 0;
  while (begin < bytes.size()) {
    size_t newline = bytes.find('\n', begin);
    size_t end = newline == std::string::npos ? bytes.size() : newline;
    list.push_back(split_line(bytes, begin, end));
    // A newline as the last byte ends the loop here, so "A\nB\n" gives two lines and no empty
    // third.
    begin = end + 1;
  }
  return list;
}

std::string user_list_bytes(const UserList& list) {
  std::string bytes;
  for (const UserLine& line : list) {
    if (line.changed) {
      bytes += line.name_field + FIELD_SEPARATOR + std::to_string(line.bbs_level) + FIELD_SEPARATOR +
               std::to_string(line.files_level);
    } else {
      bytes += line.text;
    }
    bytes += line.end;
  }
  return bytes;
}

bool same_user(const std::string& a, const std::string& b) {
  std::string key = name_key(a);
  // Names made only of blanks or '_' have an empty key and match nobody, not even each other.
  return !key.empty() && key == name_key(b);
}

}  // namespace adapters
