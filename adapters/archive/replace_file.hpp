#pragma once
// Rewriting a file so that it is always whole: old content or new, never half of each.
#include <string>

namespace adapters {

// Writes the bytes to a fresh file beside the file (beside the file a link points to,
// so the link stays), gives it the old file's mode, syncs it and renames it over the old
// one. On any failure, or an interrupt before the rename, the old file stays as it was.
// False with a reason.
bool replace_file(const std::string& host_path, const std::string& bytes, std::string& problem);

}  // namespace adapters
