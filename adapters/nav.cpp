// NAV: the target first ("DIR\*.*"), then the switches (/S for subdirectories); scans with
// ClamAV; 4 clean, 3 virus found, 255 scan not completed.
#include "adapters/scan/scanner_adapter.hpp"

namespace adapters {
namespace {

// Memory and boot records are not scanned here, so /M and /B in any form change nothing.
const ScannerSwitch NAV_SWITCHES[] = {
    {"/S", SWITCH_SUBDIRECTORIES}, {"/S+", SWITCH_SUBDIRECTORIES}, {"/S-", SWITCH_NO_SUBDIRECTORIES},
    {"/M", SWITCH_NO_EFFECT},      {"/M+", SWITCH_NO_EFFECT},      {"/M-", SWITCH_NO_EFFECT},
    {"/B", SWITCH_NO_EFFECT},      {"/B+", SWITCH_NO_EFFECT},      {"/B-", SWITCH_NO_EFFECT},
    {"/NS", SWITCH_NO_EFFECT},
};

const ScannerCode NAV_CODES[] = {{SCAN_CLEAN, 4}, {SCAN_INFECTED, 3}, {SCAN_FAILED, 255}};

}  // namespace
}  // namespace adapters

using namespace adapters;

int main(int argc, char** argv) {
  return run_scanner_adapter({"NAV", TARGET_FIRST, NAV_SWITCHES, NAV_CODES}, argc, argv);
}
