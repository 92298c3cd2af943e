#pragma once
// The comment of the final archive.
#include <string>

// Strips or replaces the comment of the final ZIP or ARJ archive.
void process_comments(const std::string& path, const std::string& name);
