// Fuzzes the ZIP header reader, and our own reading of the members' data where the headers
// pass: any bytes, never a crash, an overflow or undefined behaviour.
#include "adapters/archive/archive_file.hpp"
#include "adapters/archive/header_reader.hpp"
#include "adapters/archive/members.hpp"
#include "adapters/archive/read_zip_headers.hpp"
#include "adapters/archive/zip_member_data.hpp"
#include "adapters/common/outcome.hpp"
#include "fuzz/fuzz_input.hpp"

using namespace adapters;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ArchiveFile file;
  if (!open_archive_file(write_fuzz_file(data, size), file)) return 0;
  MemberList list;
  ZipDataReader reader;
  if (read_zip_headers(file, list, 4096) == HeaderResult::OK && check_members(list) == Outcome::OK &&
      open_zip_data_reader(file, reader)) {
    for (const Member& member : list.members) check_zip_member_data(reader, member);
  }
  close_archive_file(file);
  return 0;
}
