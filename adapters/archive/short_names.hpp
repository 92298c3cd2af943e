#pragma once
// Upper-case 8.3 names for the members of an archive made for DOS.
#include <string>
#include <vector>

namespace adapters {

// The member name for each host name, in the same order, all different ignoring case. A
// name DOS could hold is only upper-cased. Any other is cut to 8.3 with its characters
// outside the DOS set made '_', and takes a "~N" tail when that name is taken; so do
// names that differ only in case.
std::vector<std::string> dos_short_names(const std::vector<std::string>& host_names);

}  // namespace adapters
