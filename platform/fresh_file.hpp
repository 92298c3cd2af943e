#pragma once
// Emptying a file for writing ("w") by making it anew.
#include <string>

// Removes an existing non-empty regular file so that opening it for writing creates a
// fresh one: truncating old contents makes the file system flush them at close, which
// costs more than every other step of a stage.
void discard_old_contents(const std::string& host_path);
