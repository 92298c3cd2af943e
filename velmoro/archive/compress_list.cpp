#include "velmoro/archive/conversion.hpp"

#include "common/config.hpp"
#include "common/show_text.hpp"
#include "platform/screen.hpp"
#include "velmoro/archive/packer_commands.hpp"
#include "velmoro/archive/upload_replacement.hpp"
#include "velmoro/run/console.hpp"
#include "velmoro/run/run_state.hpp"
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

// The stage's own message and final cells on the file's table line.
void show_compression_cells(int result) {
  if (!screen_mode()) return;
  int row = run_state.status_row;
  if (result == 0) {
    show_text(row, 14, COLOR_LIGHT_GREEN, COLOR_BLACK, 0, "FILE HAS BEEN COMPRESSED");
    show_text(row, 70, COLOR_YELLOW, COLOR_BLACK, 0, "OK");
  } else {
    show_text(row, 12, COLOR_LIGHT_GREEN, COLOR_BLACK, 0, "COMPRESSION FAILED");
    show_text(row, 68, COLOR_LIGHT_RED, COLOR_BLACK, 0, "FAILED");
  }
  ++run_state.status_row;
  screen_set_cursor(run_state.status_row, 1);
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
  redirect_tool_output();
  int result = pack_in_place_of_upload(name, *packer, run_state.upload_dir + name, false,
                                       "ERROR: Could not delete file for compression!");
  record_packing_result(result);
  restore_tool_output();
  show_compression_cells(result);
  if (config.mail_reports == "y") report_stage(STAGE_COMPRESS_LIST, result);
  show_progress("Compression done.");
  return result;
}
