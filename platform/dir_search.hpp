#pragma once
// Directory search with DOS attributes and dates, as find-first and find-next.
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

constexpr uint8_t ATTR_READ_ONLY = 0x01;
constexpr uint8_t ATTR_HIDDEN = 0x02;
constexpr uint8_t ATTR_SYSTEM = 0x04;
constexpr uint8_t ATTR_VOLUME = 0x08;
constexpr uint8_t ATTR_DIRECTORY = 0x10;
constexpr uint8_t ATTR_ARCHIVE = 0x20;

struct DirEntry {
  std::string name;   // as stored on the host
  uint32_t size = 0;  // bytes, clamped to 32 bits
  uint8_t attrib = 0;
  uint16_t date = 0;  // DOS date word: (year - 1980) << 9 | month << 5 | day, local time
  uint16_t time = 0;  // DOS time word: hour << 11 | minute << 5 | second / 2
};

struct DirSearch {
  std::vector<DirEntry> entries;  // the matches, in name order
  size_t next = 0;
};

// Sets the entry's DOS date and time words from a host time, in local time, clamped to
// the years DOS can hold (1980 to 2107).
void set_dos_stamp(time_t when, DirEntry& entry);

// True when a host name matches a DOS name pattern ("*" and "?", ASCII case ignored; a name
// without a dot matches as if it ended in one).
bool dos_name_matches(const std::string& name, const std::string& pattern);

// Starts a search for a pattern "DIR\NAME" whose name part may hold * and ?. Attributes 0
// return regular files that are neither hidden nor system; ATTR_HIDDEN, ATTR_SYSTEM and
// ATTR_DIRECTORY add those. "." and ".." are never returned. False when nothing matches.
bool find_first(const std::string& pattern, uint8_t attributes, DirSearch& search, DirEntry& entry);
// The next match; false when there is none.
bool find_next(DirSearch& search, DirEntry& entry);
