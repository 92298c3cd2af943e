#pragma once
// Files that must survive a crash or a kill once written: their data reach the disk before
// anything that relies on them is done.
#include <string>

// Forces the file's data and its directory entry to the disk; false when it cannot.
bool sync_file(const std::string& dos_path);
// Puts the bytes in the file so that at every moment it holds either its old contents or
// all of the new ones: written beside it under a temporary name, synced, renamed over it.
bool replace_file_durably(const std::string& dos_path, const std::string& bytes);
