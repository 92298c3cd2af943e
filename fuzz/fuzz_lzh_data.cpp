// Fuzzes the LHA adapter's own reading of LZH member data: headers, then every member
// decoded (-lh0- and -lh5-) and checked against its size and CRC, as the test does with
// lhasa beside it and alone. Any bytes: never a crash, an overflow or undefined behaviour.
#include "adapters/archive/archive_file.hpp"
#include "adapters/archive/header_reader.hpp"
#include "adapters/archive/lzh_member_data.hpp"
#include "adapters/archive/members.hpp"
#include "adapters/archive/read_lzh_headers.hpp"
#include "fuzz/fuzz_input.hpp"

using namespace adapters;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string path = write_fuzz_file(data, size);
  ArchiveFile file;
  if (!open_archive_file(path, file)) return 0;
  MemberList list;
  HeaderResult result = read_lzh_headers(file, list, 4096);
  close_archive_file(file);
  if (result != HeaderResult::OK) return 0;
  bool all_read = false;
  check_lzh_member_data(path, list, all_read);
  if (lzh_read_natively(list)) test_lzh_natively(path, list);
  return 0;
}
