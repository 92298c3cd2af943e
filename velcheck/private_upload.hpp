#pragma once
// The private upload directory of a velcheck run: one file moved in by rename, the
// result moved back beside where the file was.
#include <string>

// Makes a fresh directory (mode 0700) named ".velcheck-XXXXXX" in parent; "" on failure.
std::string make_private_dir(const std::string& parent);
// The one regular file left in dir, by name; "" when there is none or more than one.
std::string only_file_in(const std::string& dir);
// Renames from to to, never over an existing file; false with a reason, its paths
// escaped for showing.
bool move_without_replacing(const std::string& from, const std::string& to, std::string& problem);
