#pragma once
// The start every packer shares: the archive's host path and the files to pack, checked
// before anything is written.
#include <string>
#include <vector>

#include "adapters/common/outcome.hpp"

namespace adapters {

// Whether the packer may add to an archive that is there already.
enum class ExistingArchive { ADDED_TO, REFUSED };

struct PackStart {
  std::string archive;             // host path
  std::vector<std::string> files;  // host paths, never the archive itself
};

// Fills start and returns OK, or notes why packing cannot begin and returns the outcome: an
// archive path that cannot be resolved, no files, or (when refused) any entry already
// under the archive's name, a link that points nowhere included.
Outcome start_packing(const std::string& dos_archive, const std::string& dos_files,
                      ExistingArchive existing, PackStart& start);

}  // namespace adapters
