// Fuzzes the adapter's own ZIP reading end to end: the headers, the member checks, then the
// test and the flat unpacking into a scratch directory, which must be left empty but for
// what a sound archive unpacks. Any bytes: never a crash, an overflow or undefined behaviour.
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "adapters/archive/archive_file.hpp"
#include "adapters/archive/header_reader.hpp"
#include "adapters/archive/members.hpp"
#include "adapters/archive/private_tree.hpp"
#include "adapters/archive/read_zip_headers.hpp"
#include "adapters/archive/zip_native_reading.hpp"
#include "adapters/common/outcome.hpp"
#include "fuzz/fuzz_input.hpp"

using namespace adapters;

namespace {

// The inputs are small: the limits keep a lying archive from filling the disk.
constexpr long long FUZZ_MEMBERS = 256;

std::string scratch_target() {
  std::string target = fuzz_dir() + "/OUT";
  mkdir(target.c_str(), 0700);
  return target;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string archive = write_fuzz_file(data, size);
  ArchiveFile file;
  if (!open_archive_file(archive, file)) return 0;
  MemberList list;
  HeaderResult read = read_zip_headers(file, list, FUZZ_MEMBERS);
  close_archive_file(file);
  if (read != HeaderResult::OK || check_members(list) != Outcome::OK || !zip_read_natively(list)) return 0;
  test_zip_natively(archive, list);
  std::string target = scratch_target();
  Outcome unpacked = unpack_zip_natively(archive, target, list);
  if (unpacked != Outcome::OK && !directory_is_empty(target)) abort();  // a failure must leave nothing
  empty_directory(target);
  return 0;
}
