#pragma once
// The members of a LZH archive (header levels 0 to 3), from the chain of its member headers.
#include "adapters/archive/archive_file.hpp"
#include "adapters/archive/header_reader.hpp"

namespace adapters {

// A member's PackedData.method: N for -lhN-, this for any other method.
constexpr uint16_t LZH_OTHER_METHOD = 0xFFFF;

HeaderResult read_lzh_headers(const ArchiveFile& file, MemberList& list, long long max_entries);

}  // namespace adapters
