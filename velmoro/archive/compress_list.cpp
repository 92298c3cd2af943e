#include "velmoro/archive/compress_list.hpp"

#include "velmoro/archive/packer_commands.hpp"
#include "velmoro/archive/upload_replacement.hpp"
#include "velmoro/report/report_stages.hpp"
#include "velmoro/state/console.hpp"
#include "velmoro/state/run_state.hpp"
#include "velmoro/state/upload_outcome.hpp"
#include "velmoro/report/upload_report.hpp"
#include "velmoro/tools/error_exit.hpp"
#include "velmoro/tools/redirection.hpp"
#include "velmoro/tools/word_list.hpp"

namespace {

constexpr const char* COMPRESS_LIST_FILE = "compress.dat";

bool listed_for_compression(const std::string& name) {
  WordList list;
  if (!open_word_list(list, COMPRESS_LIST_FILE, PACK_LIST_ENTRY_MAX)) {
    fail_run("ERROR: Could not find COMPRESS.DAT!", "", 8);
  }
  bool listed = false;
  std::string entry;
  while (!listed && next_word(list, entry)) listed = word_matches(entry, name);
  close_word_list(list);
  return listed;
}

}  // namespace

int apply_compress_list(const std::string& name) {
  const PackerCommand* packer = find_packer(run_state.conversion_target);
  // Without a packer for the target the file is left alone, as if it were not listed.
  if (!listed_for_compression(name) || !packer) {
    show_progress("Compression done.");
    return NOT_LISTED;
  }
  show_progress("Compressing file...");
  int result;
  {
    ToolOutputScope tool_output;
    result = pack_in_place_of_upload(name, *packer, run_state.upload_dir + name, false,
                                     "ERROR: Could not delete file for compression!");
  }
  record_outcome(result == 0 ? StageOutcome::COMPRESSED : StageOutcome::COMPRESSION_FAILED);
  if (reports_on()) report_stage(STAGE_COMPRESS_LIST, result);
  show_progress("Compression done.");
  return result;
}
