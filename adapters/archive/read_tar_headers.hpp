#pragma once
// The members of a tar archive, plain or compressed with gzip, bzip2 or xz, read by us:
// the 512-byte headers of ustar, GNU (long names and link targets) and pax (path,
// linkpath, size), decompressed in-process, the data between them skipped. It costs no
// tool start, where lsar takes some 17 ms to start. Whatever it does not know for certain
// (another header type, sparse files, a global pax name, a check sum that does not add up,
// a stream that fails to decode) it leaves to lsar: NOT_READ.
#include <cstdint>
#include <string>

#include "adapters/archive/header_reader.hpp"

namespace adapters {

enum class TarPacking { NOT_TAR, PLAIN, GZIP, BZIP2, XZ };

// Reads the members of the tar in the file into list (names as stored bytes, whole set),
// keeping at most max_entries + 1 (TOO_MANY past that); NOT_READ, with why in
// list.problem, for a form it does not read or past max_stream_bytes of tar stream.
HeaderResult read_tar_headers(const std::string& path, TarPacking packing, long long max_entries,
                              uint64_t max_stream_bytes, MemberList& list);

}  // namespace adapters
