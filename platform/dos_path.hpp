#pragma once
// DOS path strings on the host file system. Both '\' and '/' separate components; a
// leading drive "X:" is dropped (every drive is the host's root). Each component is
// matched exactly, then ASCII case-insensitively among the directory's entries (the
// byte-wise smallest of several matches); with no match it is used as written.
#include <string>

// The host path that a DOS path names.
std::string host_path(const std::string& dos_path);
// True when DOS could hold the name: an 8.3 name of the DOS character set, one dot at most.
bool is_dos_name(const std::string& name);
// The directory part of a DOS path: up to its last separator, else its drive, else "".
std::string dos_directory_part(const std::string& dos_path);
// The last component of a DOS path (what follows the directory part).
std::string dos_name_part(const std::string& dos_path);
// A host directory (as host_path gives it, "" or "." for the current one) joined with a name.
std::string host_join(const std::string& host_dir, const std::string& name);
