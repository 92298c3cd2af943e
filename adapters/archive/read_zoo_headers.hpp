#pragma once
// The members of a ZOO archive, from the chain of its directory entries.
#include "adapters/archive/archive_file.hpp"
#include "adapters/archive/header_reader.hpp"

namespace adapters {

HeaderResult read_zoo_headers(const ArchiveFile& file, MemberList& list, long long max_entries);

}  // namespace adapters
