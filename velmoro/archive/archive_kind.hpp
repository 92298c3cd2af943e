#pragma once
// Deciding an upload's archive kind.
#include <string>

// Sets archive_kind from the path's extension; lower-cases the path in place.
void identify_archive_kind(std::string& path);
