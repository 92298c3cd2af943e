#pragma once
// The end-of-central-directory record of a ZIP archive.
#include <cstdint>

#include "adapters/common/archive_file.hpp"

constexpr uint64_t ZIP_END_RECORD_SIZE = 22;
constexpr uint64_t ZIP_MAX_COMMENT = 65535;

struct ZipEndRecord {
  uint64_t offset = 0;            // where the record starts
  uint16_t entries = 0;
  uint32_t directory_size = 0;
  uint32_t directory_offset = 0;  // as stored: from the archive's own start
  uint16_t comment_length = 0;
};

// Finds the last record whose comment reaches exactly to the end of the file.
bool find_zip_end_record(const ArchiveFile& file, ZipEndRecord& record);
