#include "fuzz/fuzz_input.hpp"

#include <stdlib.h>
#include <unistd.h>

#include <fstream>

namespace {

std::string made_dir;

// The input file and its directory go when the fuzzer ends.
void remove_fuzz_dir() {
  unlink((made_dir + "/INPUT.DAT").c_str());
  rmdir(made_dir.c_str());
}

}  // namespace

std::string fuzz_dir() {
  if (made_dir.empty()) {
    std::string pattern = "/tmp/velmoro-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) abort();
    made_dir = pattern;
    atexit(remove_fuzz_dir);
  }
  return made_dir;
}

std::string write_fuzz_file(const uint8_t* data, size_t size) {
  std::string path = fuzz_dir() + "/INPUT.DAT";
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return path;
}
