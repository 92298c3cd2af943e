// Lists the records of an UPLIST.BBS: name and long description, one line each.
#include <cstdio>
#include <fstream>
#include <sstream>

// The upload list is read by velmoro's own reader, as velmoro-uplist reads it.
#include "velmoro/report/upload_list_reading.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: uplist_lister UPLIST.BBS\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "uplist_lister: cannot read %s\n", argv[1]);
    return 1;
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  for (const UploadListRecord& record : parse_upload_list(bytes.str())) {
    std::printf("%-12s  %s\n", record.name.c_str(), record.description.c_str());
  }
  return 0;
}
