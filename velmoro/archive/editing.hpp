#pragma once
// Changing an archive's members and comment.
#include <string>

// Deletes the unpacked members named in REMOVE.DAT.
void apply_remove_list(const std::string& name);
// Puts the board's advert file among the unpacked members.
void add_advert_file(const std::string& name);
// Strips or replaces the comment of a ZIP or ARJ upload.
void process_comments(const std::string& path, const std::string& name);
