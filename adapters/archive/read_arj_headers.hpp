#pragma once
// The members of a ARJ archive, from the chain of its local headers.
#include "adapters/archive/archive_file.hpp"
#include "adapters/archive/header_reader.hpp"

namespace adapters {

HeaderResult read_arj_headers(const ArchiveFile& file, MemberList& list, long long max_entries);

}  // namespace adapters
