// Fuzzes the Teledisk image checker.
#include "adapters/archive/td0_check.hpp"

#include <cstddef>
#include <cstdint>

using namespace adapters;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string problem;
  check_td0_bytes(std::string(reinterpret_cast<const char*>(data), size), problem);
  return 0;
}
