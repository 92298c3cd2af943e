#pragma once
// Members the board does not want, named in REMOVE.DAT.
#include <string>

// Deletes the unpacked members named in REMOVE.DAT and marks the archive for re-packing;
// the upload itself is replaced by the conversion once the new archive is there.
void apply_remove_list(const std::string& name);
