#pragma once
// Removing what lies inside a directory, at any depth and with any modes.
#include <string>

// Removes every entry inside the directory the DOS path names, at any depth, giving each
// directory owner read, write and search first and never following a symlink; true when
// it is left empty.
bool remove_directory_contents(const std::string& dos_path);
