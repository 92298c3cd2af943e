#include "velmoro/archive/conversion.hpp"

#include "common/config.hpp"
#include "velmoro/archive/packer_commands.hpp"
#include "velmoro/archive/upload_replacement.hpp"
#include "velmoro/report/report_stages.hpp"
#include "velmoro/state/console.hpp"
#include "velmoro/state/run_state.hpp"
#include "velmoro/state/upload_outcome.hpp"
#include "velmoro/report/upload_report.hpp"
#include "velmoro/tools/redirection.hpp"

namespace {

// The packer of the target format. Without one a changed archive is re-packed in its own
// format, since its members were changed for the board; an unchanged one stays as it is.
const PackerCommand* conversion_packer() {
  const PackerCommand* packer = find_packer(run_state.conversion_target);
  if (!packer && run_state.archive_modified == 1) packer = find_packer(run_state.archive_kind);
  return packer;
}

std::string conversion_delete_error() {
  return run_state.archive_modified == 1 ? "ERROR: Could not delete archive for recompression!"
                                         : "ERROR: Could not delete file during conversion!";
}

// Packed again in the format it had is no conversion on the table, nor is any packing
// while conversion is off.
StageOutcome packed_outcome() {
  bool own_format = run_state.archive_kind == run_state.conversion_target && run_state.self_extracting != 1;
  bool converting = run_state.conversion_switch != SWITCH_OFF;
  return converting && !own_format ? StageOutcome::CONVERTED : StageOutcome::REPACKED;
}

}  // namespace

int convert_archive(const std::string& name) {
  const PackerCommand* packer = conversion_packer();
  if (!packer) {
    record_outcome(StageOutcome::CONVERSION_SKIPPED);
    return 0;
  }
  show_progress("Compressing files...");
  int result;
  {
    ToolOutputScope tool_output;
    result = pack_in_place_of_upload(name, *packer, config.work_dir + "\\*.*", true,
                                     conversion_delete_error());
    record_outcome(result != 0 ? StageOutcome::CONVERSION_FAILED : packed_outcome());
  }
  if (reports_on()) report_stage(STAGE_CONVERSION, result);
  show_progress("File compression done.");
  return result;
}
