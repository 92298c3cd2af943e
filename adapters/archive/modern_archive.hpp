#pragma once
// Testing and unpacking the archives of today's uploads (7z, RAR 4 and 5, tar, compressed
// tar, a single gzip, bzip2 or xz file), their kind told from the content. The members are
// listed first (7-Zip for 7z and RAR, our own reader for tar, lsar for the rest), so that
// links, special files, names that climb out, encryption and sizes past the limits are
// refused before any tool unpacks; then the format's tool tests (beside the listing, its
// output counted against the members' sizes) or unpacks safely (see safe_extract.hpp).
#include <string>

#include "adapters/common/outcome.hpp"

namespace adapters {

// Tests the archive named by a DOS path: sound OK; damaged, unsafe or a bomb DAMAGED;
// missing NOT_FOUND; encrypted, of an unknown kind, over the limits or a fault of the host
// NOT_CHECKED.
Outcome test_modern_archive(const std::string& dos_archive);
// Unpacks the archive flat into the DOS directory, safely; the outcomes of the test, a
// missing target NOT_CHECKED.
Outcome extract_modern_archive(const std::string& dos_archive, const std::string& dos_target);

}  // namespace adapters
