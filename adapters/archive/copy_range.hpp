#pragma once
// Copying a range of one file into another without passing it through our memory when
// the kernel can do it (copy_file_range), else through one reused buffer.
#include <cstdint>

namespace adapters {

// Appends length bytes of in, from offset on, at out's current position. False on a read
// or write error, or when in ends early.
bool copy_range(int in, uint64_t offset, uint64_t length, int out);

}  // namespace adapters
