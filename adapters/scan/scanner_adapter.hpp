#pragma once
// The frame of the virus scanner adapters: the DOS scanner's command line (its switches
// and the target "DIR\*.*"), the scan with ClamAV, and the scanner's own exit codes.
#include <span>

#include "adapters/scan/clamav.hpp"

namespace adapters {

// Where the target stands among the switches.
enum TargetPlace { TARGET_LAST, TARGET_FIRST };

// What a switch changes here; the others are taken and change nothing.
enum SwitchEffect { SWITCH_NO_EFFECT, SWITCH_SUBDIRECTORIES, SWITCH_NO_SUBDIRECTORIES };

struct ScannerSwitch {
  const char* text;  // compared ignoring case
  SwitchEffect effect;
};

struct ScannerCode {
  ScanVerdict verdict;
  int code;
};

struct ScannerAdapter {
  const char* name;                        // the DOS program's name, for messages
  TargetPlace target_place;
  std::span<const ScannerSwitch> switches;  // every switch it takes
  std::span<const ScannerCode> codes;       // one row per verdict
};

// The switches of SCAN and NETSCAN, and their exit codes.
inline constexpr ScannerSwitch SCAN_SWITCHES[] = {
    {"/SUB", SWITCH_SUBDIRECTORIES}, {"/A", SWITCH_NO_EFFECT},       {"/ALL", SWITCH_NO_EFFECT},
    {"/D", SWITCH_NO_EFFECT},        {"/NOMEM", SWITCH_NO_EFFECT},   {"/NOPAUSE", SWITCH_NO_EFFECT},
    {"/NOEXPIRE", SWITCH_NO_EFFECT}, {"/NOBREAK", SWITCH_NO_EFFECT}, {"/NOBEEP", SWITCH_NO_EFFECT},
    {"/MANY", SWITCH_NO_EFFECT},
};
inline constexpr ScannerCode SCAN_CODES[] = {{SCAN_CLEAN, 0}, {SCAN_INFECTED, 1}, {SCAN_FAILED, 2}};

// Loads the settings, reads the command tail (the target as the first or last word, each
// other word one of the switches), scans, and returns the code of the verdict. A command
// line it does not take and an interrupted scan get the code of SCAN_FAILED.
int run_scanner_adapter(const ScannerAdapter& scanner, int argc, char** argv);

}  // namespace adapters
