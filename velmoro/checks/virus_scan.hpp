#pragma once
// Scanning the unpacked upload for viruses with SCAN/NETSCAN or NAV.
#include <string>

// 0 clean; otherwise the scanner's status (virus_found tells a virus from an error). A
// virus has the upload disposed of as failed_action says. A scan that did not complete
// fails the upload without deleting it: it is held back as failed_action "B" says, or kept
// in the upload directory.
int scan_for_viruses(const std::string& name);
