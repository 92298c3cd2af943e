#pragma once
// Converting archives to the operator's format, and packing plain files.
#include <string>

constexpr int NOT_LISTED = 20;

// Packs the work directory into the target format: the packer's status, 1 when the name existed.
int convert_archive(const std::string& name);
// Packs a plain file named in COMPRESS.DAT: NOT_LISTED when it is not named there.
int apply_compress_list(const std::string& name);
