#pragma once
// Writing a new LZH archive: each file becomes a member packed with -lh5-, or stored as
// -lh0- when packing would not make it smaller. The archive is written whole to a fresh
// file beside its place and renamed there, so a failure leaves nothing behind.
#include <string>
#include <vector>

#include "adapters/common/outcome.hpp"

namespace adapters {

// Writes the host files, in order and named by their upper-cased last components, into a
// new archive at archive_path (an existing file there is replaced). Outcome::CANNOT_OPEN
// for a file that cannot be read or does not fit a level-1 header, Outcome::CANNOT_CREATE
// or Outcome::WRITE_FAILED for the archive, each with a message.
Outcome write_lzh_archive(const std::string& archive_path, const std::vector<std::string>& files);

}  // namespace adapters
