#pragma once
// Which directory a DOS path names, for telling whether two paths overlap.
#include <map>
#include <string>

// The absolute host path that a DOS path names, with ".", "..", symlinks and the case of
// existing components resolved; the part that does not exist yet is taken as written,
// each ".." in it dropping the component before.
std::string resolved_host_path(const std::string& dos_path);
// DOS paths already resolved, for a check that names one directory many times (the
// settings keep most tools in one): each is resolved once while the check lasts.
using ResolvedPaths = std::map<std::string, std::string>;
std::string resolved_host_path(const std::string& dos_path, ResolvedPaths& resolved);
// The device and inode of what the DOS path names itself (a symlink is not followed), as
// text; "" when nothing has the name.
std::string entry_identity(const std::string& dos_path);
// True when the resolved host path inner is outer or lies below it, ASCII case ignored
// (DOS names one directory in any case).
bool host_path_within(const std::string& inner, const std::string& outer);
