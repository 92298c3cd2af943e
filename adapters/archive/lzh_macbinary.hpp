#pragma once
// Members of archives made on the Mac (OS id 'm') may begin with the 128-byte MacBinary
// header that MacLHA puts before a file's forks. lhasa recognises such a header by its
// fields and writes only one fork, so the file it writes is shorter than the member.
#include <cstdint>
#include <string>

namespace adapters {

constexpr size_t MACBINARY_HEADER_SIZE = 128;

// When first (the member's first decoded bytes) starts with a MacBinary header naming
// the member's flat name and accounting for its declared size, the size of the fork that
// lhasa writes in its place (the data fork, or the resource fork when the data fork is
// empty); false when it is no such header.
bool macbinary_fork_size(const std::string& first, const std::string& name, uint64_t declared, uint64_t& fork_size);

}  // namespace adapters
