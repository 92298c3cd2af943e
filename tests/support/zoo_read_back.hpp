#pragma once
// Reading back the ZOO archives our packer writes, in-process and apart from the packer:
// every header field the packer sets is checked, every member unpacked with our own LZW
// decoder and its CRC compared.
#include <string>
#include <vector>

struct ZooReadMember {
  std::string name;
  int method = -1;
  std::string data;
};

// The members, or false with the first fault found in problem.
bool read_back_zoo(const std::string& archive_bytes, std::vector<ZooReadMember>& members, std::string& problem);
