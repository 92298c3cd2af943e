#pragma once
// Our own temporary files and directories: made beside their target (a rename into place
// must stay on one file system) under a hidden name of a fixed prefix. A name starting
// with a dot is never a DOS name, so no upload and no file of the board can have one, and
// what a killed program left is told apart by its name alone.
#include <string>

constexpr const char* OWN_TEMPORARY_PREFIX = ".velmoro-";

// The mkstemp or mkdtemp template of a temporary beside the host path, in the same
// directory: ".velmoro-NAME-XXXXXX", NAME the path's last part cut to a short length.
std::string own_temporary_template(const std::string& host_path);
// True for a name (no directory) of that prefix.
bool is_own_temporary_name(const std::string& name);
// Removes a directory of ours and the regular files in it; false, touching nothing, when
// it holds anything else.
bool remove_own_temporary_directory(const std::string& host_path);
// Removes, directly in the host directory, every regular file of our prefix and every
// directory of it that holds only regular files; a link is never followed nor removed.
// The number removed, or -1 when the directory cannot be read.
int remove_own_temporaries(const std::string& host_dir);
