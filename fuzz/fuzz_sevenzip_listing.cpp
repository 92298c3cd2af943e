// Fuzzes the reader of 7-Zip's technical listing and the member checks after it: any
// text, never a crash, an overflow or undefined behaviour.
#include <string_view>

#include "adapters/archive/members.hpp"
#include "adapters/archive/sevenzip_members.hpp"

using namespace adapters;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  ListedArchive archive;
  std::string why;
  if (read_sevenzip_members(text, 4096, archive, why)) check_members(archive.list);
  return 0;
}
