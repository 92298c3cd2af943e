#pragma once
// DOS paths and file patterns on the host, for the adapters.
#include <string>
#include <vector>

namespace adapters {

// The host path a DOS path names, made absolute against the current directory, without
// a trailing '/' (the root stays "/"). A relative path gives "" (which names no file or
// directory) when the current directory cannot be named: never a path below "/".
std::string absolute_host_path(const std::string& dos_path);
// True for an existing regular file (a link to one counts: uploads are followed).
bool is_host_file(const std::string& host_path);
bool is_host_directory(const std::string& host_path);
// True when the DOS name pattern (* and ?, name and extension matched apart) matches the
// name, ignoring ASCII case.
bool dos_pattern_matches(const std::string& pattern, const std::string& name);
// The regular files a DOS file argument names: "DIR\*.*" and other patterns in the last
// component list the directory's visible regular files (no links, no names starting with
// '.'), sorted; a plain path gives itself when it is a regular file. Host paths, absolute.
std::vector<std::string> expand_file_argument(const std::string& dos_argument);
// The last component of a host path.
std::string host_name_part(const std::string& host_path);
// The directory an absolute host path lies in ("/" for one at the top), for a tool's
// working directory: a tool never works in ours, the board's directory.
std::string host_directory_part(const std::string& host_path);

}  // namespace adapters
