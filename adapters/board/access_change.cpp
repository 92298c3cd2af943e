#include "adapters/board/access_change.hpp"

namespace adapters {

namespace {

std::string trimmed(const std::string& text) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

AccessChange change_line(UserLine& line, const AccessCommand& command) {
  AccessChange change = {trimmed(line.name_field), line.bbs_level, line.bbs_level, line.files_level,
                         line.files_level};
  if (command.set_bbs) change.new_bbs = line.bbs_level = command.bbs_level;
  if (command.set_files) change.new_files = line.files_level = command.files_level;
  line.changed = true;
  return change;
}

std::string level_change(const char* what, int old_level, int new_level) {
  return std::string(what) + " access " + std::to_string(old_level) + " -> " + std::to_string(new_level);
}

}  // namespace

std::vector<AccessChange> apply_access(UserList& list, const AccessCommand& command) {
  std::vector<AccessChange> changes;
  for (UserLine& line : list) {
    if (line.is_user && same_user(line.name_field, command.name)) changes.push_back(change_line(line, command));
  }
  return changes;
}

std::string access_change_text(const AccessChange& change, const AccessCommand& command) {
  std::string text = change.name + ":";
  if (command.set_bbs) text += " " + level_change("BBS", change.old_bbs, change.new_bbs);
  if (command.set_bbs && command.set_files) text += ",";
  if (command.set_files) text += " " + level_change("files", change.old_files, change.new_files);
  return text;
}

}  // namespace adapters
