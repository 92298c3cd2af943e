#pragma once
// The two scanner families: their argument orders, default switches and exit statuses.
#include <string>
#include <vector>

// The scanners' own switches, used when scanner_params is "NONE".
constexpr const char* SCAN_DEFAULT_PARAMS = "/NOMEM /A /D /NOPAUSE /SUB /NOEXPIRE";
constexpr const char* NAV_DEFAULT_PARAMS = "/M- /NS /S";

// The scanner's arguments after its path: switches and the work directory's "*.*", in the
// order of the configured scanner family.
std::vector<std::string> scanner_arguments();
// True when the status means a virus for the configured family (SCAN 1, NAV 3).
bool scanner_found_virus(int status);
// True when the scanner ended clean or with a virus; any other status passes nothing.
bool scanner_completed(int status);
// What the driver gets for a scan that ended with 0 without being clean (NAV).
constexpr int SCAN_NOT_COMPLETED = 255;
// The status as the driver sees it: NAV's "no virus" 4 becomes 0, its 0 SCAN_NOT_COMPLETED.
int scanner_verdict(int status);
