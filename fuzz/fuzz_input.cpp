#include "fuzz/fuzz_input.hpp"

#include <stdlib.h>
#include <unistd.h>

#include <fstream>

std::string fuzz_dir() {
  static std::string dir = [] {
    std::string pattern = "/tmp/velmoro-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) abort();
    return pattern;
  }();
  return dir;
}

std::string write_fuzz_file(const uint8_t* data, size_t size) {
  std::string path = fuzz_dir() + "/INPUT.DAT";
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return path;
}
