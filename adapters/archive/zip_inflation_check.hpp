#pragma once
// The test's hold on what a ZIP archive's members inflate to: a member that makes more
// bytes than its headers declare (a bomb) fails the test at once, whatever the Debian tool
// would have said after inflating all of it.
#include <string>

#include "adapters/archive/header_reader.hpp"
#include "adapters/common/outcome.hpp"

namespace adapters {

// Reads the data of every stored or deflated member of the host archive, whose headers
// were read into members: Outcome::DAMAGED (with a message) at the first that runs past
// its declared size or whose stream goes on past its packed size, else Outcome::OK. Every other fault of the data (a bad check sum, a
// broken stream) is left for the tool to judge; all_read is false when a member's method
// is one zlib does not know. A file that cannot be read is Outcome::CANNOT_OPEN, no
// memory for zlib Outcome::NO_MEMORY.
Outcome check_zip_inflation(const std::string& host_archive, const MemberList& members, bool& all_read);

}  // namespace adapters
