// Writes the demo board's sample files that no Debian tool makes.
//   make_sample lzh OUT NAME=TEXT ...
//   make_sample gif OUT WIDTH HEIGHT BITS
//   make_sample uplist OUT NAME=DESCRIPTION ...
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "demo/readers/sample_files.hpp"

namespace {

std::vector<std::pair<std::string, std::string>> pairs(int argc, char** argv) {
  std::vector<std::pair<std::string, std::string>> result;
  for (int i = 3; i < argc; ++i) {
    std::string word = argv[i];
    size_t equals = word.find('=');
    result.emplace_back(word.substr(0, equals),
                        equals == std::string::npos ? "" : word.substr(equals + 1));
  }
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: make_sample lzh|gif|uplist OUT ...\n");
    return 2;
  }
  std::string kind = argv[1];
  std::string bytes;
  if (kind == "lzh") {
    bytes = sample_lzh(pairs(argc, argv));
  } else if (kind == "gif" && argc == 6) {
    bytes = sample_gif(std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
  } else if (kind == "uplist") {
    bytes = sample_upload_list(pairs(argc, argv));
  } else {
    std::fprintf(stderr, "make_sample: unknown request\n");
    return 2;
  }
  std::ofstream(argv[2], std::ios::binary) << bytes;
  return 0;
}
