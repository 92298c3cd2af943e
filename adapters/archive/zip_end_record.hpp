#pragma once
// The end-of-central-directory record of a ZIP archive.
#include <cstdint>

#include "adapters/archive/archive_file.hpp"

namespace adapters {

constexpr uint64_t ZIP_END_RECORD_SIZE = 22;
constexpr uint64_t ZIP_MAX_COMMENT = 65535;
// How far from the end the record is looked for, as unzip, 7-Zip and Python's zipfile look.
constexpr uint64_t ZIP_END_SEARCH = ZIP_END_RECORD_SIZE + ZIP_MAX_COMMENT;

struct ZipEndRecord {
  uint64_t offset = 0;            // where the record starts
  uint16_t entries = 0;
  uint32_t directory_size = 0;
  uint32_t directory_offset = 0;  // as stored: from the archive's own start
  uint16_t comment_length = 0;
  uint64_t padding = 0;           // bytes after the comment (a DOS copy's Ctrl-Z or zeros)
};

// Finds the last record, searching backwards over the last ZIP_END_SEARCH bytes, whose
// comment fits in the file; bytes after the comment are padding.
bool find_zip_end_record(const ArchiveFile& file, ZipEndRecord& record);

}  // namespace adapters
