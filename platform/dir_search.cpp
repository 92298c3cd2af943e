/*
 * Answers a DOS-style search from a single read of the directory. find_first splits the pattern,
 * fills the caller's DirSearch with the sorted matches and takes the first through find_next,
 * which only steps along that list. Entries created or removed later therefore do not change a
 * running search, and no directory stays open between calls.
 */
#include "platform/dir_search.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <string_view>

#include "platform/dos_path.hpp"

namespace {

constexpr uint16_t DOS_DATE_FIRST = (0 << 9) | (1 << 5) | 1;  // 1980-01-01
constexpr uint16_t DOS_DATE_LAST = (127 << 9) | (12 << 5) | 31;  // 2107-12-31
constexpr uint16_t DOS_TIME_LAST = (23 << 11) | (59 << 5) | 29;  // 23:59:58

char fold(char ch) { return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch; }

// Glob match ignoring ASCII case: '*' takes any run of characters, '?' exactly one.
bool glob_match(std::string_view name, std::string_view pattern) {
  // star is the last '*' seen and resume the name position where its run currently ends.
  size_t n = 0, p = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || fold(pattern[p]) == fold(name[n]))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      // On a mismatch the last '*' takes one more character and matching restarts behind it: "AAB"
      // against "*AB" fails at the second A, then succeeds with '*' holding the first.
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

uint8_t attributes_of(const std::string& name, const struct stat& info) {
  uint8_t attrib = 0;
  if (name[0] == '.') attrib |= ATTR_HIDDEN;
  if (S_ISDIR(info.st_mode)) attrib |= ATTR_DIRECTORY;
  if (S_ISREG(info.st_mode)) attrib |= ATTR_ARCHIVE;
  // The info comes from a stat that does not follow links, so symlinks count as system entries,
  // like devices and FIFOs.
  if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) attrib |= ATTR_SYSTEM;
  if (!(info.st_mode & S_IWUSR)) attrib |= ATTR_READ_ONLY;
  return attrib;
}

DirEntry make_entry(const std::string& name, const struct stat& info) {
  DirEntry entry;
  entry.name = name;
  entry.size = static_cast<uint32_t>(std::min<uint64_t>(info.st_size, 0xFFFFFFFFu));
  entry.attrib = attributes_of(name, info);
  set_dos_stamp(info.st_mtime, entry);
  return entry;
}

// Hidden, system and directory entries are only returned when the search asks for them.
bool wanted(uint8_t attrib, uint8_t attributes) {
  // Read-only and archive bits never exclude an entry. A hidden directory (0x12) searched with
  // ATTR_HIDDEN leaves 0x10, so it is skipped: both bits must be asked for.
  uint8_t special = attrib & (ATTR_HIDDEN | ATTR_SYSTEM | ATTR_DIRECTORY);
  return (special & ~attributes) == 0;
}

std::vector<DirEntry> list_matches(const std::string& host_dir, const std::string& pattern,
                                   uint8_t attributes) {
  std::vector<DirEntry> found;
  DIR* handle = opendir(host_dir.empty() ? "." : host_dir.c_str());
  // An unreadable directory looks the same to the caller as one without matches.
  if (!handle) return found;
  while (const dirent* item = readdir(handle)) {
    std::string name = item->d_name;
    struct stat info;
    if (name == "." || name == ".." || !dos_name_matches(name, pattern)) continue;
    // Relative to the open directory: its path is not walked again for every entry.
    if (fstatat(dirfd(handle), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    DirEntry entry = make_entry(name, info);
    if (wanted(entry.attrib, attributes)) found.push_back(entry);
  }
  closedir(handle);
  // readdir promises no order; sorting by bytes makes the results repeatable.
  std::sort(found.begin(), found.end(),
            [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  return found;
}

}  // namespace

// A name without a dot matches as if it ended in one, so "*.*" and "NAME.*" take it as DOS does.
bool dos_name_matches(const std::string& name, const std::string& pattern) {
  if (glob_match(name, pattern)) return true;
  return name.find('.') == std::string::npos && glob_match(name + ".", pattern);
}

void set_dos_stamp(time_t when, DirEntry& entry) {
  struct tm local = {};
  // A time that cannot be converted also gets the first DOS date.
  if (!localtime_r(&when, &local) || local.tm_year + 1900 < 1980) {
    entry.date = DOS_DATE_FIRST;
    entry.time = 0;
  } else if (local.tm_year + 1900 > 2107) {
    entry.date = DOS_DATE_LAST;
    entry.time = DOS_TIME_LAST;
  } else {
    // tm_mon counts from 0. 1995-03-15 gives 15 << 9 | 3 << 5 | 15 = 0x1E6F.
    entry.date = static_cast<uint16_t>((local.tm_year + 1900 - 1980) << 9 | (local.tm_mon + 1) << 5 |
                                       local.tm_mday);
    entry.time = static_cast<uint16_t>(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
  }
}

bool find_first(const std::string& pattern, uint8_t attributes, DirSearch& search, DirEntry& entry) {
  std::string dir = dos_directory_part(pattern);
  search.entries = list_matches(dir.empty() ? "" : host_path(dir), dos_name_part(pattern), attributes);
  // Rewinds a DirSearch that served an earlier search.
  search.next = 0;
  return find_next(search, entry);
}

bool find_next(DirSearch& search, DirEntry& entry) {
  // At the end the caller's entry keeps its previous contents.
  if (search.next >= search.entries.size()) return false;
  entry = search.entries[search.next++];
  return true;
}
