// NETSCAN: SCAN's command line and exit codes (0 clean, 1 virus found, 2 any error),
// scanning with ClamAV.
#include "adapters/adapter_mains.hpp"
#include "adapters/scan/scanner_adapter.hpp"

using namespace adapters;

int adapters::netscan_main(int argc, char** argv) {
  return run_scanner_adapter({"NETSCAN", TargetPlace::LAST, SCAN_SWITCHES, SCAN_CODES}, argc, argv);
}
