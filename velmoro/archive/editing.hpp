#pragma once
// Changing an archive's members and comment.
#include <string>

// Deletes the unpacked members named in REMOVE.DAT and marks the archive for re-packing;
// the upload itself is replaced by the conversion once the new archive is there.
void apply_remove_list(const std::string& name);
// Puts the board's advert file among the unpacked members and marks the archive for
// re-packing; with failed_action "B" the upload as it was is copied to the holding directory.
void add_advert_file(const std::string& name);
// Strips or replaces the comment of the final ZIP or ARJ archive.
void process_comments(const std::string& path, const std::string& name);
