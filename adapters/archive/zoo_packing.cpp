#include "adapters/archive/zoo_packing.hpp"

#include <vector>

#include "adapters/archive/pack_start.hpp"
#include "adapters/archive/short_names.hpp"
#include "adapters/archive/zoo_writer.hpp"
#include "adapters/common/dos_files.hpp"

namespace adapters {

Outcome pack_zoo(const std::string& dos_archive, const std::string& dos_files) {
  PackStart start;
  Outcome outcome = start_packing(dos_archive, dos_files, ExistingArchive::REFUSED, start);
  if (outcome != Outcome::OK) return outcome;
  std::vector<std::string> host_names;
  for (const std::string& file : start.files) host_names.push_back(host_name_part(file));
  std::vector<std::string> names = dos_short_names(host_names);
  std::vector<ZooInput> members;
  for (size_t i = 0; i < start.files.size(); ++i) members.push_back({start.files[i], names[i]});
  return write_zoo_archive(start.archive, members);
}

}  // namespace adapters
