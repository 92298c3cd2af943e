#include "platform/dos_path.hpp"

#include "platform/ascii_case.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <map>
#include <string_view>
#include <vector>

namespace {

bool is_separator(char ch) { return ch == '\\' || ch == '/'; }

bool has_drive(const std::string& path) {
  unsigned char first = path.empty() ? 0 : static_cast<unsigned char>(path[0]);
  bool letter = (first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z');
  return letter && path.size() >= 2 && path[1] == ':';
}


bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (lower_char(a[i]) != lower_char(b[i])) return false;
  }
  return true;
}

bool entry_exists(const std::string& host) {
  struct stat info;
  return lstat(host.c_str(), &info) == 0;
}

// The byte-wise smallest entry of dir equal to name ignoring ASCII case; "" when none.
std::string case_folded_match(const std::string& dir, const std::string& name) {
  DIR* handle = opendir(dir.empty() ? "." : dir.c_str());
  if (!handle) return "";
  std::string best;
  while (const dirent* entry = readdir(handle)) {
    std::string_view found = entry->d_name;
    if (found == "." || found == "..") continue;
    if (same_ignoring_case(found, name) && (best.empty() || found < best)) best = found;
  }
  closedir(handle);
  return best;
}

// Case-folded matches found before, by absolute directory and lower-cased name: a board
// names its directories in one case and its paths in another over and over, and reading
// a large directory for every access costs more than the access.
std::map<std::string, std::string>& folded_matches() {
  static std::map<std::string, std::string> matches;
  return matches;
}

std::string lower_name(std::string_view name) {
  std::string lower(name);
  for (char& ch : lower) ch = lower_char(ch);
  return lower;
}

// The host name of one component inside the host directory dir ("" is the current one).
std::string resolve_component(const std::string& dir, const std::string& name) {
  if (name == "." || name == ".." || entry_exists(dir + name)) return name;
  bool cacheable = !dir.empty() && dir.front() == '/';
  std::string key = dir + '\0' + lower_name(name);
  if (cacheable) {
    auto known = folded_matches().find(key);
    // A remembered match counts only while it is still there.
    if (known != folded_matches().end() && entry_exists(dir + known->second)) return known->second;
  }
  std::string match = case_folded_match(dir, name);
  if (match.empty()) return name;
  if (cacheable) folded_matches()[key] = match;
  return match;
}

std::vector<std::string> split_components(std::string_view path) {
  std::vector<std::string> parts;
  std::string part;
  for (char ch : path) {
    if (!is_separator(ch)) {
      part += ch;
    } else if (!part.empty()) {
      parts.push_back(part);
      part.clear();
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

bool is_dos_char(unsigned char ch) {
  static constexpr std::string_view PUNCTUATION = "!#$%&'()-@^_`{}~";
  if (ch >= 128) return true;
  if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9')) return true;
  return PUNCTUATION.find(static_cast<char>(ch)) != std::string_view::npos;
}

bool all_dos_chars(std::string_view text) {
  for (char ch : text) {
    if (!is_dos_char(static_cast<unsigned char>(ch))) return false;
  }
  return true;
}

// The path with its separators made '/' and its drive dropped, nothing resolved.
std::string as_written(std::string_view rest) {
  std::string host(rest);
  for (char& ch : host) {
    if (ch == '\\') ch = '/';
  }
  return host;
}

}  // namespace

std::string host_path(const std::string& dos_path) {
  std::string_view rest = dos_path;
  if (has_drive(dos_path)) rest.remove_prefix(2);
  if (rest.empty()) return has_drive(dos_path) ? "." : "";
  // Most paths name an existing entry exactly: one lstat instead of one per component.
  std::string written = as_written(rest);
  if (entry_exists(written)) return written;
  std::string host = is_separator(rest.front()) ? "/" : "";
  std::vector<std::string> parts = split_components(rest);
  // Usually only the last component is in another case: when its directory exists as
  // written, so does every component before it, and each would be taken as it stands.
  size_t first = 0;
  if (parts.size() > 1) {
    std::string parent = host;
    for (size_t i = 0; i + 1 < parts.size(); ++i) parent += parts[i] + '/';
    if (entry_exists(parent)) {
      host = parent;
      first = parts.size() - 1;
    }
  }
  bool missing = false;
  for (size_t i = first; i < parts.size(); ++i) {
    // Below a component that does not exist nothing can be matched.
    std::string name = missing ? parts[i] : resolve_component(host, parts[i]);
    missing = missing || !entry_exists(host + name);
    host += name;
    if (i + 1 < parts.size() || is_separator(rest.back())) host += '/';
  }
  return host;
}

bool is_dos_name(const std::string& name) {
  size_t dot = name.find('.');
  std::string_view base = std::string_view(name).substr(0, dot);
  if (base.empty() || base.size() > 8 || !all_dos_chars(base)) return false;
  if (dot == std::string::npos) return true;
  std::string_view extension = std::string_view(name).substr(dot + 1);
  return !extension.empty() && extension.size() <= 3 && all_dos_chars(extension);
}

std::string dos_directory_part(const std::string& dos_path) {
  size_t cut = dos_path.find_last_of("\\/");
  if (cut != std::string::npos) return dos_path.substr(0, cut + 1);
  return has_drive(dos_path) ? dos_path.substr(0, 2) : "";
}

std::string dos_name_part(const std::string& dos_path) {
  return dos_path.substr(dos_directory_part(dos_path).size());
}

std::string host_join(const std::string& host_dir, const std::string& name) {
  if (host_dir.empty() || host_dir == ".") return name;
  return host_dir.back() == '/' ? host_dir + name : host_dir + "/" + name;
}
