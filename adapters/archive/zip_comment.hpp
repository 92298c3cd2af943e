#pragma once
// Replacing or stripping a ZIP archive's comment by rewriting its end record exactly: the
// comment becomes the given bytes, with no change of line ends.
#include <string>

#include "adapters/common/outcome.hpp"

namespace adapters {

// Sets the comment of the ZIP archive (host path) to the bytes; empty strips it. The new
// archive replaces the old one only when it is written whole. A comment over 65535 bytes,
// or one holding the end record's signature (readers would take it for the record), is
// refused as Outcome::CANNOT_OPEN.
Outcome set_zip_comment(const std::string& archive, const std::string& comment);
// The bytes of a file for a comment (at most one byte more than a comment holds); false
// when it cannot be read.
bool read_comment_file(const std::string& host_path, std::string& bytes);

}  // namespace adapters
