#pragma once
// ZOO's "-add": packing files into a new ZOO archive with our own LZW packer.
#include <string>

#include "adapters/common/outcome.hpp"

namespace adapters {

// Packs the regular files the DOS file argument names ("*.*", "DIR\*.*" or one file)
// into the DOS archive, paths dropped, names made 8.3. No file to pack is
// Outcome::NOTHING_TO_DO; an archive that exists already is left alone and refused
// (Outcome::CANNOT_CREATE): adding to an archive is not done here.
Outcome pack_zoo(const std::string& dos_archive, const std::string& dos_files);

}  // namespace adapters
