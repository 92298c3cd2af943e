#pragma once
// Reading an archive's bytes at offsets, for the header walks. Headers lie close together
// in most archives and far apart in archives of large members, so small reads are served
// from a window read ahead whose length follows how often it served a read: one read per
// header when they are far apart, one per many when they are near.
#include <cstdint>
#include <string>

namespace adapters {

struct ArchiveFile {
  int fd = -1;
  uint64_t size = 0;
  // The window read ahead; a cache, so it changes under const.
  mutable std::string ahead;
  mutable uint64_t ahead_start = 0;
  mutable size_t ahead_wanted = 0;  // the next window's length; 0 before the first
  mutable size_t ahead_served = 0;  // reads the window served besides the one that read it
};

// Opens the host file for reading; false when it cannot be opened.
bool open_archive_file(const std::string& host_path, ArchiveFile& file);
void close_archive_file(ArchiveFile& file);
// Reads exactly length bytes at offset into bytes; false past the end or on an error.
// Bytes are never read past the end of the file.
bool read_bytes(const ArchiveFile& file, uint64_t offset, size_t length, std::string& bytes);

// Little-endian fields of a byte string; the caller keeps offset + width within it.
uint16_t le16(const std::string& bytes, size_t offset);
uint32_t le32(const std::string& bytes, size_t offset);
uint64_t le64(const std::string& bytes, size_t offset);
uint8_t byte_at(const std::string& bytes, size_t offset);

}  // namespace adapters
