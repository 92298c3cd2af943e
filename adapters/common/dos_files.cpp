#include "adapters/common/dos_files.hpp"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

#include "adapters/common/messages.hpp"
#include "platform/ascii_case.hpp"
#include "platform/dos_path.hpp"

namespace adapters {

namespace {

// The current directory, or "" when it cannot be named: removed under us, or out of
// getcwd's reach. The name must still lead to the directory we are in.
std::string current_directory() {
  char buffer[PATH_MAX];
  struct stat named, here;
  if (getcwd(buffer, sizeof buffer) == nullptr || buffer[0] != '/' || stat(buffer, &named) != 0 ||
      stat(".", &here) != 0 || named.st_dev != here.st_dev || named.st_ino != here.st_ino) {
    note("the current directory cannot be named (was it removed?): relative paths name nothing");
    return "";
  }
  return buffer;
}

bool has_wildcard(const std::string& text) { return text.find_first_of("*?") != std::string::npos; }

// Matches one field (name or extension): '*' takes the rest, '?' one character or none
// at the field's end, anything else itself ignoring case.
bool field_matches(const std::string& pattern, const std::string& field) {
  size_t at = 0;
  for (char ch : pattern) {
    if (ch == '*') return true;
    if (ch == '?') {
      if (at < field.size()) ++at;
      continue;
    }
    if (at >= field.size() || upper_ascii(std::string(1, ch)) != upper_ascii(std::string(1, field[at]))) {
      return false;
    }
    ++at;
  }
  return at == field.size();
}

void split_name(const std::string& name, std::string& base, std::string& extension) {
  size_t dot = name.rfind('.');
  base = dot == std::string::npos ? name : name.substr(0, dot);
  extension = dot == std::string::npos ? "" : name.substr(dot + 1);
}

bool is_plain_file(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::vector<std::string> matching_files(const std::string& dir, const std::string& pattern) {
  std::vector<std::string> found;
  DIR* handle = opendir(dir.c_str());
  if (handle == nullptr) return found;
  while (const dirent* entry = readdir(handle)) {
    std::string name = entry->d_name;
    if (name.empty() || name[0] == '.') continue;
    std::string path = host_join(dir, name);
    if (dos_pattern_matches(pattern, name) && is_plain_file(path)) found.push_back(path);
  }
  closedir(handle);
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace

std::string absolute_host_path(const std::string& dos_path) {
  std::string host = host_path(dos_path);
  if (host.empty() || host[0] != '/') {
    std::string here = current_directory();
    if (here.empty()) return "";
    host = host.empty() || host == "." ? here : host_join(here, host);
  }
  while (host.size() > 1 && host.back() == '/') host.pop_back();
  return host;
}

bool is_host_file(const std::string& host_path) {
  struct stat info;
  return stat(host_path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool is_host_directory(const std::string& host_path) {
  struct stat info;
  return stat(host_path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool dos_pattern_matches(const std::string& pattern, const std::string& name) {
  std::string pattern_base, pattern_extension, name_base, name_extension;
  split_name(pattern, pattern_base, pattern_extension);
  split_name(name, name_base, name_extension);
  return field_matches(pattern_base, name_base) && field_matches(pattern_extension, name_extension);
}

std::vector<std::string> expand_file_argument(const std::string& dos_argument) {
  std::string last = dos_name_part(dos_argument);
  if (!has_wildcard(last)) {
    std::string path = absolute_host_path(dos_argument);
    if (is_host_file(path)) return {path};
    return {};
  }
  std::string directory = dos_directory_part(dos_argument);
  return matching_files(absolute_host_path(directory), last);
}

std::string host_name_part(const std::string& host_path) {
  size_t cut = host_path.rfind('/');
  return cut == std::string::npos ? host_path : host_path.substr(cut + 1);
}

std::string host_directory_part(const std::string& host_path) {
  size_t cut = host_path.rfind('/');
  return cut == 0 || cut == std::string::npos ? std::string("/") : host_path.substr(0, cut);
}

}  // namespace adapters
