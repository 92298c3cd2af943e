#pragma once
// Packing files into archives with the Debian packers, and ARJ's archive comment.
#include <string>

#include "adapters/common/outcome.hpp"

namespace adapters {

// Packs the regular files the DOS file argument names ("DIR\*.*" or one file) into the
// DOS archive, paths dropped. No file to pack is Outcome::NOTHING_TO_DO.
Outcome pack_zip(const std::string& dos_archive, const std::string& dos_files);
Outcome pack_arj(const std::string& dos_archive, const std::string& dos_files);
// ARC's layout, for PKPAK and PAK. Names longer than ARC's 12 characters are refused
// before arc runs (arc would stop to ask).
Outcome pack_arc(const std::string& dos_archive, const std::string& dos_files);
// Sets the archive comment of an ARJ archive from a file, or clears it for "NUL".
Outcome comment_arj(const std::string& dos_archive, const std::string& dos_comment_file);

}  // namespace adapters
