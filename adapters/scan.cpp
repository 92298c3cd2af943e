// SCAN: scans the files named by its target ("DIR\*.*", with /SUB its subdirectories too)
// with ClamAV; 0 clean, 1 virus found, 2 any error.
#include "adapters/adapter_mains.hpp"
#include "adapters/scan/scanner_adapter.hpp"

using namespace adapters;

int adapters::scan_main(int argc, char** argv) {
  return run_scanner_adapter({"SCAN", TargetPlace::LAST, SCAN_SWITCHES, SCAN_CODES}, argc, argv);
}
