#pragma once
// Scanning the unpacked upload for viruses.
#include <string>

// 0 clean; otherwise the scanner's status (virus_found tells a virus from an error).
int scan_for_viruses(const std::string& name);
