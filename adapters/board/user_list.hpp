#pragma once
// The board's user list: a text file of one user a line, "NAME|bbs_level|files_level".
// Blank lines, lines starting with '#' and any other line that is not a user's are kept
// as they stand.
#include <string>
#include <vector>

namespace adapters {

struct UserLine {
  std::string text;        // the line as read, without its end
  std::string end;         // "\r\n", "\n", or "" for a last line without one
  bool is_user = false;    // text is NAME|bbs_level|files_level
  std::string name_field;  // the name as written
  int bbs_level = 0;
  int files_level = 0;
  bool changed = false;    // a level was set: the line is written again from its fields
};

using UserList = std::vector<UserLine>;

// Splits the file's bytes into lines and reads the users' lines.
UserList parse_user_list(const std::string& bytes);
// The list's bytes again: every line as read, changed lines rebuilt from their fields.
std::string user_list_bytes(const UserList& list);
// True when both names are one user's: ASCII case ignored, '_' read as a blank, blanks
// around and between the words not counted twice.
bool same_user(const std::string& a, const std::string& b);

}  // namespace adapters
