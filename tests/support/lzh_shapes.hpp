#pragma once
// LZH members of every header level, built byte by byte in the shapes other systems'
// writers give them (extended headers, modes, a system byte, -lh5- data), for the tests
// that hold the LHA adapter's own reading against lhasa's and 7-Zip's. The check sums and
// CRCs are the tests' own (adapters_archives.hpp).
#include <cstdint>
#include <string>
#include <vector>

struct LzhExtension {
  uint8_t type;
  std::string data;
};

// How a member's data is stored: "-lh0-" as it is, "-lh5-" packed by the adapter's packer,
// "-lhd-" a directory entry (no data); any other method name stores the data as it is.
struct LzhShape {
  std::string name;  // the name field (level 0, 1) or the name extension (level 2, 3)
  std::string data;
  std::string method = "-lh0-";
  std::vector<LzhExtension> extensions = {};  // level 1 and 2, after the name's
  char os_id = 'U';                           // level 1, 2 and 3
  bool common = true;                         // level 2: a common extension (the header CRC) first
  std::string after_crc = "";                 // level 0: bytes after the data's CRC
  bool common_crc = true;                     // level 2: the common extension holds the CRC
};

std::string lzh_level0(const LzhShape& shape);
std::string lzh_level1(const LzhShape& shape);
std::string lzh_level2(const LzhShape& shape);
std::string lzh_level3(const LzhShape& shape);
// The end mark.
std::string lzh_end();
// The Unix mode extension (0x50).
LzhExtension lzh_mode(uint16_t mode);
// The data packed with -lh5- by the adapter's packer.
std::string lh5_packed_data(const std::string& data);
