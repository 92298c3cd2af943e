#pragma once
// Reading an archive's bytes at offsets, for the header walks; never more than asked.
#include <cstdint>
#include <string>

namespace adapters {

struct ArchiveFile {
  int fd = -1;
  uint64_t size = 0;
};

// Opens the host file for reading; false when it cannot be opened.
bool open_archive_file(const std::string& host_path, ArchiveFile& file);
void close_archive_file(ArchiveFile& file);
// Reads exactly length bytes at offset into bytes; false past the end or on an error.
bool read_bytes(const ArchiveFile& file, uint64_t offset, size_t length, std::string& bytes);

// Little-endian fields of a byte string; the caller keeps offset + width within it.
uint16_t le16(const std::string& bytes, size_t offset);
uint32_t le32(const std::string& bytes, size_t offset);
uint8_t byte_at(const std::string& bytes, size_t offset);

}  // namespace adapters
