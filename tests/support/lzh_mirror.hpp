#pragma once
// The tests' own reader of the LZH archives the LHA adapter writes: level-1 headers, the
// -lh0- and -lh5- methods, each member's CRC-16 and header check sum verified.
#include <cstdint>
#include <string>
#include <vector>

struct MirrorMember {
  std::string name;
  std::string method;  // "-lh0-" or "-lh5-"
  std::string data;
  uint16_t dos_time = 0;
  uint16_t dos_date = 0;
  uint8_t attribute = 0;
  char os_id = 0;
};

// The members of the archive's bytes; false with the reason at the first fault.
bool read_lzh_mirror(const std::string& archive, std::vector<MirrorMember>& members, std::string& problem);
