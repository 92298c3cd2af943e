#pragma once
// Reading a ZIP member's packed data ourselves, for the methods zlib knows (stored and
// deflated): streamed through fixed buffers, its length held to the original size its
// headers declare (never inflating more than one byte past it) and its CRC-32 compared.
#include <cstdint>
#include <memory>
#include <string>

#include "adapters/archive/archive_file.hpp"
#include "adapters/archive/header_reader.hpp"

struct z_stream_s;

namespace adapters {

enum class DataCheck {
  SOUND,          // the declared length, and the stored check sum
  LONGER,         // more bytes than the headers declare
  SHORTER,        // the data ends before the declared length
  BAD_CRC,        // the declared length, but another check sum
  RUNS_ON,        // the stream goes on past the packed size the headers declare
  BAD_DATA,       // the packed bytes are not a whole stream of their method
  UNREADABLE,     // the archive could not be read, or zlib had no memory
  NOT_WRITTEN,    // the sink refused the bytes (the disk is full or failing)
  NOT_READ_HERE,  // a method left to the Debian tool, or no packed data known
};

// One inflater and one pair of buffers, reused from member to member of one archive.
struct ZipDataReader {
  const ArchiveFile* file = nullptr;
  std::unique_ptr<z_stream_s, void (*)(z_stream_s*)> stream{nullptr, nullptr};
  std::string packed;    // packed bytes as read, at most ZIP_DATA_BUFFER
  std::string unpacked;  // original bytes as made, at most ZIP_DATA_BUFFER
};

constexpr size_t ZIP_DATA_BUFFER = 64 * 1024;

// Where a member's original bytes go as they are made, never past its declared size;
// write returns false when it cannot take them.
struct DataSink {
  bool (*write)(void* context, const char* bytes, size_t length) = nullptr;
  void* context = nullptr;
};

// True for the methods read here: stored (0) and deflated (8).
bool zip_method_read_here(uint16_t method);
// Readies the reader for the members of the open archive; false when zlib has no memory.
bool open_zip_data_reader(const ArchiveFile& file, ZipDataReader& reader);
// Reads and checks the member's packed data, handing its original bytes to sink when one
// is given.
DataCheck check_zip_member_data(ZipDataReader& reader, const Member& member, const DataSink* sink = nullptr);

}  // namespace adapters
