#pragma once
// The members of a ARC or PAK archive, from the chain of its member headers.
#include "adapters/archive/archive_file.hpp"
#include "adapters/archive/header_reader.hpp"

namespace adapters {

HeaderResult read_arc_headers(const ArchiveFile& file, MemberList& list, long long max_entries);

}  // namespace adapters
