#pragma once
// The frame of the virus scanner adapters: the DOS scanner's command line (its switches
// and the target "DIR\*.*"), the scan with ClamAV, and the scanner's own exit codes.
#include <span>

#include "adapters/scan/clamav.hpp"

namespace adapters {

// Where the target stands among the switches.
enum class TargetPlace { LAST, FIRST };

// What a switch changes here; the others are taken and change nothing.
enum class SwitchEffect { NO_EFFECT, SUBDIRECTORIES, NO_SUBDIRECTORIES };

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
    {"/SUB", SwitchEffect::SUBDIRECTORIES}, {"/A", SwitchEffect::NO_EFFECT},       {"/ALL", SwitchEffect::NO_EFFECT},
    {"/D", SwitchEffect::NO_EFFECT},        {"/NOMEM", SwitchEffect::NO_EFFECT},   {"/NOPAUSE", SwitchEffect::NO_EFFECT},
    {"/NOEXPIRE", SwitchEffect::NO_EFFECT}, {"/NOBREAK", SwitchEffect::NO_EFFECT}, {"/NOBEEP", SwitchEffect::NO_EFFECT},
    {"/MANY", SwitchEffect::NO_EFFECT},
};
inline constexpr ScannerCode SCAN_CODES[] = {{ScanVerdict::CLEAN, 0}, {ScanVerdict::INFECTED, 1}, {ScanVerdict::FAILED, 2}};

// Loads the settings, reads the command tail (the target as the first or last word, each
// other word one of the switches), scans, and returns the code of the verdict. A command
// line it does not take and an interrupted scan get the code of ScanVerdict::FAILED.
int run_scanner_adapter(const ScannerAdapter& scanner, int argc, char** argv);

}  // namespace adapters
