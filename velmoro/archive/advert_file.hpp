#pragma once
// The board's advert file added to every archive.
#include <string>

// Puts the board's advert file among the unpacked members and marks the archive for
// re-packing; with failed_action "B" the upload as it was is copied to the holding directory.
void add_advert_file(const std::string& name);
