#pragma once
// Plain uploads packed as COMPRESS.DAT says.
#include <cstddef>
#include <string>

constexpr int NOT_LISTED = 20;
// COMPRESS.DAT and REMOVE.DAT entries longer than this are skipped.
constexpr size_t PACK_LIST_ENTRY_MAX = 13;

// Packs a plain file named in COMPRESS.DAT: NOT_LISTED when it is not named there.
int apply_compress_list(const std::string& name);
