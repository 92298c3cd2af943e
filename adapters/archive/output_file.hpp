#pragma once
// A file written through a buffer, whose earlier bytes can still be rewritten or cut.
#include <cstddef>
#include <cstdint>
#include <string>

namespace adapters {

struct OutputFile {
  int fd = -1;
  uint64_t size = 0;   // bytes written so far, buffered ones included
  std::string buffer;
};

// Each is false on a write error.
bool output_write(OutputFile& file, const char* data, size_t length);
bool output_flush(OutputFile& file);
// Overwrites bytes already written at the offset.
bool output_patch(OutputFile& file, uint64_t at, const std::string& bytes);
// Drops everything from the offset on; writing goes on there.
bool output_cut(OutputFile& file, uint64_t at);

}  // namespace adapters
