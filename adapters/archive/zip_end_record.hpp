#pragma once
// The end-of-central-directory record of a ZIP archive, and the ZIP64 end record and its
// locator that stand ahead of it when a count, size or offset does not fit its fields.
#include <cstdint>
#include <string>

#include "adapters/archive/archive_file.hpp"

namespace adapters {

constexpr uint64_t ZIP_END_RECORD_SIZE = 22;
constexpr uint64_t ZIP_MAX_COMMENT = 65535;
// How far from the end the record is looked for, as unzip, 7-Zip and Python's zipfile look.
constexpr uint64_t ZIP_END_SEARCH = ZIP_END_RECORD_SIZE + ZIP_MAX_COMMENT;

struct ZipEndRecord {
  uint64_t offset = 0;            // where the record starts
  uint16_t disk = 0;              // this volume's number: 0 in an archive of one volume
  uint16_t directory_disk = 0;    // the volume the central directory starts on
  uint16_t entries = 0;
  uint32_t directory_size = 0;
  uint32_t directory_offset = 0;  // as stored: from the archive's own start
  uint16_t comment_length = 0;
  uint64_t padding = 0;           // bytes after the comment (a DOS copy's Ctrl-Z or zeros)
};

// Finds the last record, searching backwards over the last ZIP_END_SEARCH bytes, whose
// comment fits in the file; bytes after the comment are padding.
bool find_zip_end_record(const ArchiveFile& file, ZipEndRecord& record);

// The central directory as the end records give it, ZIP64 values in place of the fields
// marked as not fitting.
struct ZipDirectory {
  uint64_t entries = 0;
  uint64_t size = 0;
  uint64_t offset = 0;  // as stored: from the archive's own start
  uint64_t end = 0;     // where it ends in the file: at the ZIP64 end record or the end record
  bool split = false;   // a volume of an archive split over several
};

// Reads the ZIP64 end record where a locator stands before the end record. False (with
// why) for a ZIP64 record that is missing though the end record needs it, or that
// disagrees with a field of the end record that is not marked.
bool locate_zip_directory(const ArchiveFile& file, const ZipEndRecord& record, ZipDirectory& directory,
                          std::string& why);

}  // namespace adapters
