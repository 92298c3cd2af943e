#include "adapters/archive/zoo_packing.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "adapters/archive/short_names.hpp"
#include "adapters/archive/zoo_writer.hpp"
#include "adapters/common/dos_files.hpp"
#include "adapters/common/messages.hpp"

namespace adapters {

namespace {

bool host_entry_exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

}  // namespace

Outcome pack_zoo(const std::string& dos_archive, const std::string& dos_files) {
  std::string archive = absolute_host_path(dos_archive);
  std::vector<std::string> files = expand_file_argument(dos_files);
  files.erase(std::remove(files.begin(), files.end(), archive), files.end());
  if (files.empty()) {
    note("no files to pack: " + dos_files);
    return Outcome::NOTHING_TO_DO;
  }
  if (host_entry_exists(archive)) {
    note("the archive exists already; adding to it is not supported: " + archive);
    return Outcome::CANNOT_CREATE;
  }
  std::vector<std::string> host_names;
  for (const std::string& file : files) host_names.push_back(host_name_part(file));
  std::vector<std::string> names = dos_short_names(host_names);
  std::vector<ZooInput> members;
  for (size_t i = 0; i < files.size(); ++i) members.push_back({files[i], names[i]});
  return write_zoo_archive(archive, members);
}

}  // namespace adapters
