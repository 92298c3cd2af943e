#pragma once
// A copy of an archive from where its first header starts, for a tool that looks for an
// archive behind a self-extractor's program only so far (lhasa: 64 KiB).
#include <cstdint>
#include <string>

namespace adapters {

// Copies the bytes of the archive from start to its end into a fresh file of mode 0600 in
// dir and names it in copy; false (nothing left behind) when that cannot be done.
bool copy_archive_from(const std::string& archive, uint64_t start, const std::string& dir, std::string& copy);

}  // namespace adapters
