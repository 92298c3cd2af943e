#include "velmoro/checks/scanner_commands.hpp"

#include "common/config.hpp"
#include "platform/ascii_case.hpp"
#include "velmoro/state/run_state.hpp"

namespace {

struct ScannerFamily {
  const char* default_params;
  bool target_first;  // NAV wants the target before its switches
  int virus_status;
  int clean_status;  // the status that means "no virus"
};

const ScannerFamily SCAN_FAMILY = {SCAN_DEFAULT_PARAMS, false, 1, 0};
const ScannerFamily NAV_FAMILY = {NAV_DEFAULT_PARAMS, true, 3, 4};

const ScannerFamily& configured_family() {
  return run_state.nav_scanner == 1 ? NAV_FAMILY : SCAN_FAMILY;
}

}  // namespace

std::vector<std::string> scanner_arguments() {
  const ScannerFamily& family = configured_family();
  std::string target = config.work_dir + "\\*.*";
  std::string params = config.scanner_params;
  if (lower_ascii(params) == "none") params = family.default_params;
  if (family.target_first) return {target, params};
  return {params, target};
}

bool scanner_found_virus(int status) { return status == configured_family().virus_status; }

bool scanner_completed(int status) {
  const ScannerFamily& family = configured_family();
  return status == family.virus_status || status == family.clean_status;
}

int scanner_verdict(int status) {
  if (status == configured_family().clean_status) return 0;
  return status == 0 ? SCAN_NOT_COMPLETED : status;
}
