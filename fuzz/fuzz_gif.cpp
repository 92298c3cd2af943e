// Fuzzes the GIF check (giflib's decoder under our record walk), with a pixel limit that
// keeps one input fast.
#include "adapters/gif/gif_check.hpp"
#include "fuzz/fuzz_input.hpp"

using namespace adapters;

constexpr long long MAX_PIXELS = 1 << 20;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string problem;
  check_gif_picture(write_fuzz_file(data, size), MAX_PIXELS, problem);
  return 0;
}
