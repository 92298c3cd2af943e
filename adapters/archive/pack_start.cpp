#include "adapters/archive/pack_start.hpp"

#include <sys/stat.h>

#include <algorithm>

#include "adapters/common/dos_files.hpp"
#include "adapters/common/messages.hpp"

namespace adapters {

namespace {

bool host_entry_exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

}  // namespace

Outcome start_packing(const std::string& dos_archive, const std::string& dos_files,
                      ExistingArchive existing, PackStart& start) {
  start.archive = absolute_host_path(dos_archive);
  // A relative name in a directory that was removed under us.
  if (start.archive.empty()) {
    note("cannot resolve the archive's path: " + dos_archive);
    return Outcome::CANNOT_CREATE;
  }
  start.files = expand_file_argument(dos_files);
  std::erase(start.files, start.archive);
  if (start.files.empty()) {
    note("no files to pack: " + dos_files);
    return Outcome::NOTHING_TO_DO;
  }
  if (existing == ExistingArchive::REFUSED && host_entry_exists(start.archive)) {
    note("the archive exists already; adding to it is not supported: " + start.archive);
    return Outcome::CANNOT_CREATE;
  }
  return Outcome::OK;
}

}  // namespace adapters
