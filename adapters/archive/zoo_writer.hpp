#pragma once
// Writing a new ZOO archive: each member packed with LZW, or stored when LZW does not
// make it smaller, in one pass over the member (two when it ends up stored), in bounded
// memory. The archive is written whole to a fresh file beside its path and renamed into
// place only when complete; on any failure nothing is left behind.
#include <string>
#include <vector>

#include "adapters/common/outcome.hpp"

namespace adapters {

struct ZooInput {
  std::string host_path;  // the file to pack
  std::string name;       // its 8.3 name in the archive
};

// Outcome::CANNOT_OPEN for a member that cannot be read or is over 4 GiB,
// Outcome::CANNOT_CREATE or Outcome::WRITE_FAILED for the archive, Outcome::INTERRUPTED;
// each explained with note().
Outcome write_zoo_archive(const std::string& archive, const std::vector<ZooInput>& members);

}  // namespace adapters
