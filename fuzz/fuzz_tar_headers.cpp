// Fuzzes our tar header reader, plain and through each decompressor (the first byte picks
// which), and the member checks after it: any bytes, never a crash, an overflow or
// undefined behaviour.
#include "adapters/archive/members.hpp"
#include "adapters/archive/read_tar_headers.hpp"
#include "fuzz/fuzz_input.hpp"

using namespace adapters;

namespace {

const TarPacking PACKINGS[] = {TarPacking::PLAIN, TarPacking::GZIP, TarPacking::BZIP2, TarPacking::XZ};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  TarPacking packing = PACKINGS[data[0] % 4];
  MemberList list;
  HeaderResult result = read_tar_headers(write_fuzz_file(data + 1, size - 1), packing, 4096, 64 << 20, list);
  if (result == HeaderResult::OK) check_members(list);
  return 0;
}
