// Fuzzes the ARC header reader: any bytes, never a crash, an overflow or undefined behaviour.
#include "adapters/archive/archive_file.hpp"
#include "adapters/archive/header_reader.hpp"
#include "adapters/archive/members.hpp"
#include "adapters/archive/read_arc_headers.hpp"
#include "fuzz/fuzz_input.hpp"

using namespace adapters;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ArchiveFile file;
  if (!open_archive_file(write_fuzz_file(data, size), file)) return 0;
  MemberList list;
  if (read_arc_headers(file, list, 4096) == HeaderResult::OK) check_members(list);
  close_archive_file(file);
  return 0;
}
