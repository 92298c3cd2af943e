#pragma once
// The uploads of a run: at most 40 files of the upload directory.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

constexpr size_t MAX_UPLOADS = 40;
constexpr size_t NAME_BLOCK = 13;

struct UploadEntry {
  std::unique_ptr<char[]> name;  // zero-filled 13-byte block holding an 8.3 name
  uint32_t size = 0;             // bytes, as the directory search reported it
};

// Lists upload_dir in search order. Stops at a 41st file, logging it; names that DOS could
// not hold, or that differ from another only in case, are held back instead (moved to the
// holding directory whatever the failed action, never deleted), each with its log entry
// and report.
void list_uploads(std::vector<UploadEntry>& uploads);
