#include "velcheck/upload_description.hpp"

#include <dirent.h>
#include <ftw.h>
#include <strings.h>

#include <cctype>
#include <fstream>
#include <sstream>

#include "adapters/board/colour_codes.hpp"
#include "platform/cp437.hpp"

namespace {

constexpr size_t DESCRIPTION_BYTES_MAX = 64 * 1024;
constexpr size_t DESCRIPTION_LINES_MAX = 20;
constexpr int OPEN_DIRS = 16;
constexpr char DOS_END_OF_FILE = 0x1A;
constexpr char ESCAPE = 0x1B;
// Tried in this order at the top of the unpacked members.
const char* const DESCRIPTION_FILES[] = {"FILE_ID.DIZ", "DESC.SDI"};

std::string g_description;  // set by look_at_members
int g_members = -1;
int g_counted = 0;  // the count under way

int count_member(const char*, const struct stat*, int type, struct FTW*) {
  if (type == FTW_F) ++g_counted;
  return 0;
}

std::string top_level_file(const std::string& dir, const char* wanted) {
  DIR* listing = opendir(dir.c_str());
  if (listing == nullptr) return "";
  std::string found;
  while (dirent* entry = readdir(listing)) {
    if (strcasecmp(entry->d_name, wanted) == 0) found = dir + "/" + entry->d_name;
  }
  closedir(listing);
  return found;
}

std::string head_of(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::string bytes(DESCRIPTION_BYTES_MAX, '\0');
  file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<size_t>(file.gcount()));
  return bytes;
}

bool is_hex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The length of the colour code at text[at], 0 when none starts there.
size_t colour_code_length(const std::string& text, size_t at) {
  size_t rest = text.size() - at;
  if (text[at] == ESCAPE) {
    if (rest < 2 || text[at + 1] != '[') return rest < 2 ? 1 : 2;
    size_t end = at + 2;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) < 0x40 || static_cast<unsigned char>(text[end]) > 0x7E)) ++end;
    return end < text.size() ? end - at + 1 : rest;
  }
  if (text[at] == '@' && rest >= 4 && (text[at + 1] == 'X' || text[at + 1] == 'x') && is_hex(text[at + 2]) &&
      is_hex(text[at + 3])) {
    return 4;
  }
  if (text[at] == '|' && rest >= 3 && is_digit(text[at + 1]) && is_digit(text[at + 2])) return 3;
  return 0;
}

// Colour codes and control characters out; tabs become blanks; DOS's end-of-file mark ends it.
std::string without_codes(const std::string& raw) {
  std::string text = adapters::without_colour_codes(raw.substr(0, raw.find(DOS_END_OF_FILE)));
  std::string kept;
  for (size_t at = 0; at < text.size();) {
    size_t code = colour_code_length(text, at);
    if (code > 0) {
      at += code;
      continue;
    }
    char c = text[at++];
    if (c == '\t') c = ' ';
    if (c == '\n' || static_cast<unsigned char>(c) >= 0x20) kept.push_back(c);
  }
  return kept;
}

}  // namespace

void look_at_members(const std::string& work_dir) {
  g_counted = 0;
  nftw(work_dir.c_str(), count_member, OPEN_DIRS, FTW_PHYS);
  g_members = g_counted;
  g_description.clear();
  for (const char* name : DESCRIPTION_FILES) {
    std::string path = top_level_file(work_dir, name);
    if (path.empty()) continue;
    g_description = clean_description(head_of(path));
    break;
  }
}

std::string taken_description() { return g_description; }

int taken_member_count() { return g_members; }

std::string clean_description(const std::string& raw) {
  std::istringstream lines(cp437_text_to_utf8(without_codes(raw)));
  std::string text;
  size_t count = 0, kept_length = 0;
  for (std::string line; count < DESCRIPTION_LINES_MAX && std::getline(lines, line); ++count) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    text += line + "\n";
    if (!line.empty()) kept_length = text.size();
  }
  text.resize(kept_length);  // no blank lines at the end
  return text;
}
