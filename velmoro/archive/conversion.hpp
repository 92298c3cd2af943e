#pragma once
// Converting archives to the operator's format, and packing plain files.
#include <string>

constexpr int NOT_LISTED = 20;
// COMPRESS.DAT and REMOVE.DAT entries longer than this are skipped.
constexpr size_t PACK_LIST_ENTRY_MAX = 13;
constexpr size_t BASE_NAME_MAX = 8;

// Packs the work directory into the target format: the packer's status, 1 when the name
// existed or the packer left no archive. The upload is replaced only by an archive that is
// there; without a packer for the target a changed archive is re-packed in its own format.
int convert_archive(const std::string& name);
// Packs a plain file named in COMPRESS.DAT: NOT_LISTED when it is not named there.
int apply_compress_list(const std::string& name);
// The upload's name up to its first dot, at most 8 characters.
std::string base_name(const std::string& file_name);
