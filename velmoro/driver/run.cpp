#include "velmoro/driver/run.hpp"

#include <cstdio>
#include <vector>

#include "common/archive_kinds.hpp"
#include "common/config.hpp"
#include "platform/screen.hpp"
#include "platform/text_file.hpp"
#include "velmoro/archive/archive_kind.hpp"
#include "velmoro/driver/board_lock.hpp"
#include "velmoro/driver/command_line.hpp"
#include "velmoro/driver/config_load.hpp"
#include "velmoro/driver/earlier_run.hpp"
#include "velmoro/state/console.hpp"
#include "velmoro/driver/pipeline.hpp"
#include "velmoro/state/run_state.hpp"
#include "velmoro/driver/upload_listing.hpp"
#include "velmoro/tools/error_exit.hpp"
#include "velmoro/tools/work_dir.hpp"

namespace {

void show_page_zero() {
  screen_set_active_page(0);
  screen_set_visible_page(0);
}

// Start-up steps 3 to 8: velmoro.cfg, the switches, the tool names and the caller.
bool load_settings(const CommandLine& line) {
  DosFile* file = file_open(CONFIG_FILE, "r+");
  if (!file) {
    prepare_error_screen();
    show_error_lines("ERROR: Could not find or open VELMORO.CFG!",
                     "VELMORO.CFG must be in current directory!", 4);
    log_error_line("ERROR: Could not find or open VELMORO.CFG!");
    return false;
  }
  load_config(file);
  file_close(file);
  run_state.config_loaded = true;
  run_state.display_mode = line.mode == 'N' ? DISPLAY_PLAIN : DISPLAY_SCREEN;
  underscore_to_space(config.mail_to_1, config.mail_to_1);
  underscore_to_space(config.mail_to_2, config.mail_to_2);
  build_tool_paths();
  if (line.has_user_name) underscore_to_space(line.user_name, run_state.user_name);
  if (line.has_user_name) underscore_to_space(line.whole_user_name, run_state.caller_name);
  return true;
}

CurrentUpload upload_at(const std::vector<UploadEntry>& uploads, size_t index) {
  CurrentUpload upload;
  upload.file_name = uploads[index].name.get();
  upload.file_path = run_state.upload_dir + upload.file_name;
  upload.size = uploads[index].size;
  run_state.name_length = static_cast<int>(upload.file_name.size());
  return upload;
}

void process_uploads(const std::vector<UploadEntry>& uploads) {
  CurrentUpload upload;
  size_t index = uploads.size();
  if (uploads.empty()) {
    upload.file_name = "NO_FILES";
    upload.file_path = run_state.upload_dir + upload.file_name;
    run_state.archive_kind = KIND_NO_FILES;
  } else {
    upload = upload_at(uploads, --index);
  }
  identify_archive_kind(upload.file_path);
  select_conversion_target();
  if (run_state.archive_kind != KIND_NO_FILES) create_work_dir();
  for (;;) {
    run_file_stages(upload);
    finish_file(upload);
    if (index == 0) break;
    upload = upload_at(uploads, --index);
    identify_archive_kind(upload.file_path);
    clear_file_state();
  }
}

void end_run() {
  if (run_state.archive_kind != KIND_NO_FILES && !remove_work_dir()) {
    fail_run("ERROR: Could not remove temporary directory!", "", 4);
  }
  show_page_zero();
  show_progress("Processing finished.");
  closing_pause(6);
  wait_seconds(1);
}

}  // namespace

int run_board(const CommandLine& line, SettingsAdjustment adjust) {
  if (!load_settings(line)) return 1;
  if (adjust != nullptr) adjust();
  wait_seconds(1);
  draw_status_screen();
  run_state.upload_dir = line.upload_dir + "\\";
  check_work_dir();
  settle_earlier_run();
  std::vector<UploadEntry> uploads;
  list_uploads(uploads);
  process_uploads(uploads);
  end_run();
  return 0;
}

int velmoro_main(int argc, char** argv) {
  show_page_zero();
  screen_clear();
  CommandLine line;
  if (!parse_command_line(argc, argv, line)) {
    show_usage_screen();
    // Without a terminal nobody sees the screen; the board's log of standard error does.
    if (!screen_draws_on_standard_error()) std::fputs(usage_text().c_str(), stderr);
    return 1;
  }
  take_board_lock(line.mode != 'N');
  int code = run_board(line);
  release_board_lock();
  return code;
}
