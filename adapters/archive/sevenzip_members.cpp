#include "adapters/archive/sevenzip_members.hpp"

#include <string>
#include <utility>
#include <vector>

namespace adapters {

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

const char ARCHIVE_START[] = "--";
const char ENTRIES_START[] = "----------";
const char KEY_SEPARATOR[] = " = ";

std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  return lines;
}

// "Key = value"; 7-Zip writes "Key = " for an empty value, some versions without the space.
bool split_field(std::string_view line, std::pair<std::string, std::string>& field) {
  size_t at = line.find(KEY_SEPARATOR);
  if (at != std::string_view::npos && at > 0) {
    field = {std::string(line.substr(0, at)), std::string(line.substr(at + 3))};
    return true;
  }
  if (line.size() > 2 && line.substr(line.size() - 2) == " =") {
    field = {std::string(line.substr(0, line.size() - 2)), ""};
    return true;
  }
  return false;
}

const std::string* field_of(const Fields& fields, const char* key) {
  for (const auto& [name, value] : fields) {
    if (name == key) return &value;
  }
  return nullptr;
}

bool field_set(const Fields& fields, const char* key) {
  const std::string* value = field_of(fields, key);
  return value != nullptr && !value->empty() && *value != "-";
}

// The Unix mode 7-Zip shows after the DOS attributes ("D drwxr-xr-x"): its type letter.
char mode_type(const std::string* attributes) {
  if (attributes == nullptr) return 0;
  size_t space = attributes->rfind(' ');
  std::string_view mode = space == std::string::npos ? std::string_view(*attributes)
                                                     : std::string_view(*attributes).substr(space + 1);
  if (mode.size() != 10) return 0;
  return std::string_view("-dlcbps").find(mode[0]) == std::string_view::npos ? 0 : mode[0];
}

bool dos_directory(const std::string* attributes) {
  if (attributes == nullptr) return false;
  std::string_view dos = std::string_view(*attributes).substr(0, attributes->find(' '));
  return dos.find('D') != std::string_view::npos;
}

MemberKind entry_kind(const Fields& fields) {
  char type = mode_type(field_of(fields, "Attributes"));
  if (field_set(fields, "Hard Link") || field_set(fields, "Copy Link")) return MemberKind::SPECIAL;
  if (type == 'c' || type == 'b' || type == 'p' || type == 's') return MemberKind::SPECIAL;
  if (type == 'l' || field_set(fields, "Symbolic Link")) return MemberKind::LINK;
  const std::string* folder = field_of(fields, "Folder");
  if (type == 'd' || (folder != nullptr && *folder == "+") || dos_directory(field_of(fields, "Attributes")))
    return MemberKind::DIRECTORY;
  return MemberKind::FILE;
}

bool decimal(const std::string& text, uint64_t& number) {
  if (text.empty() || text.size() > 20) return false;
  number = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return false;
    uint64_t digit = static_cast<uint64_t>(ch - '0');
    if (number > (UINT64_MAX - digit) / 10) return false;
    number = number * 10 + digit;
  }
  return true;
}

bool read_member(const Fields& fields, Member& member, bool& sized, std::string& error) {
  member.name = fields.front().second;
  member.kind = entry_kind(fields);
  const std::string* size = field_of(fields, "Size");
  sized = size != nullptr && !size->empty();
  if (sized && !decimal(*size, member.size)) {
    error = "an entry's size is not a number";
    return false;
  }
  if (!sized) member.size = 0;
  const std::string* target = field_of(fields, "Symbolic Link");
  if (target != nullptr) member.link_target = *target;
  return true;
}

// The archive's block, between "--" and "----------": its type, whether 7-Zip met errors
// in it, and whether bytes follow its end. at becomes the line after the block; false when the listing has none.
bool read_archive_block(const std::vector<std::string_view>& lines, ListedArchive& archive, size_t& at) {
  at = 0;
  while (at < lines.size() && lines[at] != ARCHIVE_START) ++at;
  for (++at; at < lines.size() && lines[at] != ENTRIES_START; ++at) {
    std::pair<std::string, std::string> field;
    if (lines[at] == "ERRORS:") archive.faulted = true;
    if (!split_field(lines[at], field)) continue;
    if (field.first == "Type" && archive.format.empty()) archive.format = field.second;
    if (field.first == "Tail Size" && field.second != "0") archive.tail = true;
  }
  ++at;
  return at <= lines.size() && !archive.format.empty();
}

// The entries, one block of fields each, blank lines between.
bool read_entries(const std::vector<std::string_view>& lines, size_t at, std::vector<Fields>& entries,
                  std::string& error) {
  Fields fields;
  for (; at <= lines.size(); ++at) {
    if (at == lines.size() || lines[at].empty()) {
      if (!fields.empty()) entries.push_back(std::move(fields));
      fields.clear();
      continue;
    }
    std::pair<std::string, std::string> field;
    if (!split_field(lines[at], field)) {
      error = "a line of the entries is not a field";
      return false;
    }
    if (field_of(fields, field.first.c_str()) != nullptr) {
      error = "an entry holds a field twice";
      return false;
    }
    fields.push_back(std::move(field));
  }
  return true;
}

// The fields the checks need, which 7-Zip lists for every entry of these formats.
const char* const NEEDED_KEYS[] = {"Size", "Attributes", "Encrypted"};

bool has_needed_keys(const Fields& fields) {
  for (const char* key : NEEDED_KEYS) {
    if (field_of(fields, key) == nullptr) return false;
  }
  return true;
}

bool summary_line(std::string_view line) {
  for (std::string_view lead : {std::string_view("Warnings: "), std::string_view("Errors: ")}) {
    if (line.substr(0, lead.size()) == lead && line.size() > lead.size() &&
        line.substr(lead.size()).find_first_not_of("0123456789") == std::string_view::npos)
      return true;
  }
  return false;
}

// 7-Zip ends a listing it has warnings or errors for with their counts. Only lines at the
// very end are taken as such: one forged by a name has the entry's own fields after it.
void drop_summary(std::vector<std::string_view>& lines) {
  while (!lines.empty() && (lines.back().empty() || summary_line(lines.back()))) lines.pop_back();
}

bool same_keys(const Fields& one, const Fields& other) {
  if (one.size() != other.size()) return false;
  for (size_t i = 0; i < one.size(); ++i) {
    if (one[i].first != other[i].first) return false;
  }
  return true;
}

}  // namespace

bool read_sevenzip_members(std::string_view text, long long max_entries, ListedArchive& archive, std::string& error) {
  archive = ListedArchive();
  std::vector<std::string_view> lines = lines_of(text);
  size_t at = 0;
  if (!read_archive_block(lines, archive, at)) {
    error = "not a technical listing of 7-Zip";
    return false;
  }
  drop_summary(lines);
  std::vector<Fields> entries;
  if (!read_entries(lines, at, entries, error)) return false;
  if (!entries.empty() && !has_needed_keys(entries.front())) {
    error = "the entries lack their size, attributes or encryption";
    return false;
  }
  archive.entries = entries.size();
  archive.list.whole = true;
  for (const Fields& fields : entries) {
    if (fields.front().first != "Path" || !same_keys(fields, entries.front())) {
      error = "entry " + std::to_string(archive.list.members.size() + 1) + " does not have the fields of the first";
      return false;
    }
    if (static_cast<long long>(archive.list.members.size()) > max_entries) break;
    Member member;
    bool sized = false;
    if (!read_member(fields, member, sized, error)) return false;
    archive.encrypted = archive.encrypted || *field_of(fields, "Encrypted") == "+";
    if (!sized && member.kind == MemberKind::FILE) archive.list.whole = false;
    archive.list.members.push_back(std::move(member));
  }
  return true;
}

}  // namespace adapters
