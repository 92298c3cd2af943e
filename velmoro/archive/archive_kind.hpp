#pragma once
// Deciding an upload's archive kind.
#include <string>

// Sets archive_kind from the path's extension; lower-cases the path in place.
void identify_archive_kind(std::string& path);
// velcheck's call: the kinds only velcheck takes are told too, after velmoro's own.
void identify_velcheck_kinds_too(bool on);
