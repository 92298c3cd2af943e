#pragma once
// The members of a ZIP archive, from its central directory (a self-extractor's leading program allowed for).
#include "adapters/archive/archive_file.hpp"
#include "adapters/archive/header_reader.hpp"

namespace adapters {

HeaderResult read_zip_headers(const ArchiveFile& file, MemberList& list, long long max_entries);

}  // namespace adapters
