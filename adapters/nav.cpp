// NAV: the target first ("DIR\*.*"), then the switches (/S for subdirectories); scans with
// ClamAV; 4 clean, 3 virus found, 255 scan not completed.
#include "adapters/adapter_mains.hpp"
#include "adapters/scan/clamav.hpp"
#include "adapters/scan/scanner_adapter.hpp"

namespace adapters {
namespace {

// Memory and boot records are not scanned here, so /M and /B in any form change nothing.
const ScannerSwitch NAV_SWITCHES[] = {
    {"/S", SwitchEffect::SUBDIRECTORIES}, {"/S+", SwitchEffect::SUBDIRECTORIES}, {"/S-", SwitchEffect::NO_SUBDIRECTORIES},
    {"/M", SwitchEffect::NO_EFFECT},      {"/M+", SwitchEffect::NO_EFFECT},      {"/M-", SwitchEffect::NO_EFFECT},
    {"/B", SwitchEffect::NO_EFFECT},      {"/B+", SwitchEffect::NO_EFFECT},      {"/B-", SwitchEffect::NO_EFFECT},
    {"/NS", SwitchEffect::NO_EFFECT},
};

const ScannerCode NAV_CODES[] = {{ScanVerdict::CLEAN, 4}, {ScanVerdict::INFECTED, 3}, {ScanVerdict::FAILED, 255}};

}  // namespace
}  // namespace adapters

using namespace adapters;

int adapters::nav_main(int argc, char** argv) {
  return run_scanner_adapter({"NAV", TargetPlace::FIRST, NAV_SWITCHES, NAV_CODES}, argc, argv);
}
