#pragma once
// The one record of a run of velmoro: what the run knows about itself and about the upload
// being processed. Every stage reads and writes its fields directly.
#include <cstdint>
#include <string>
#include <vector>

#include "common/archive_kinds.hpp"

enum StageResult : int16_t {
  RESULT_OK = 0,
  RESULT_FAILED = 1,
  RESULT_NOT_PROCESSED = 2,
  RESULT_SKIPPED = 20,
  RESULT_REJECTED = 21,
};

enum DisplayMode : int16_t { DISPLAY_PLAIN = 0, DISPLAY_SCREEN = 1 };

constexpr int16_t SWITCH_OFF = 50;
constexpr int16_t SWITCH_ON = 51;
constexpr int16_t TARGET_EXISTS = 99;
// A packing stage's result when the packer ended with 0 but no archive is there; above
// every exit status a packer gives.
constexpr int NO_ARCHIVE_WRITTEN = 1000;

// Limits of the buffers that the command line fills.
constexpr size_t UPLOAD_DIR_ARG_MAX = 72;
constexpr size_t USER_NAME_MAX = 48;
constexpr int FIRST_TABLE_ROW = 6;
constexpr int TABLE_FULL_ROW = 23;

struct RunState {
  // Run-wide, set during start-up.
  int16_t display_mode = DISPLAY_SCREEN;  // command line; read by everything that draws
  std::string upload_dir;                 // command line, "\" appended; read by the stages
  std::string user_name = "SOME USER";    // command line; read by report, mail and log
  std::string caller_name = "SOME USER";  // command line uncut; read by access
  int16_t conversion_switch = SWITCH_ON;  // load_config; read by the driver
  int16_t scan_switch = SWITCH_ON;        // load_config; read by the driver
  int16_t nav_scanner = 0;                // load_config; read by the scan and the report
  int16_t move_failed_files = 0;          // load_config; read by the report and the log
  int16_t conversion_target = 0;          // select_conversion_target; read by conversion
  int status_row = FIRST_TABLE_ROW;       // the status table's current row; moved on by the status table
  bool config_loaded = false;             // driver: the work directory is known

  // Per-file, filled by the stages and cleared by the driver between files.
  int16_t archive_kind = KIND_ZIP;     // driver and identification
  int name_length = 0;                 // driver; read by the status table, for the column after the name
  int16_t self_extracting = 0;         // identification: forces a conversion
  int16_t archive_modified = 0;        // editing: forces a re-pack
  int16_t final_result = 0;            // stages; read by report and log
  int16_t integrity_result = 0;        // the results table; read by the log; cleared between files
  int16_t virus_result = 0;            // stages; read by the log
  int16_t conversion_result = 0;       // stages; read by the log
  int16_t virus_found = 0;             // scan: the caller uploaded a virus
  int16_t forced_delete = 0;           // disposal: deleted whatever failed_action says
  int16_t upload_kept = 0;             // disposal: a failed upload stayed where it was
  int16_t upload_moved = 0;            // disposal: the holding copy is made, the original gone
  int16_t hold_refused = 0;            // disposal: the holding directory could not take it
  std::string held_path;               // disposal: the holding copy's path, once made
  int16_t target_exists = 0;           // conversion: the new name was taken
  std::string gif_signature;           // GIF stage: the first six bytes
  int16_t gif_width = 0;               // GIF stage
  int16_t gif_height = 0;              // GIF stage
  int16_t gif_colors = 0;              // GIF stage
  int16_t gif_lite = 0;                // GIF stage: the GIFLITE marker was found
  std::string stage_reason;            // a failed stage: its tool's reason, until reported
  std::vector<std::string> noted_reasons;  // every stage reason of the file, for an in-process caller
  int16_t check_not_made = 0;          // results: held or left because a check could not be made

  // Tools and the work directory.
  int16_t output_redirected = 0;  // redirection: tool output goes to the junk files
  int16_t saved_drive = 0;        // enter_work_dir: drive before entering
  std::string saved_dir;          // enter_work_dir: directory before entering
  int16_t work_drive = 0;         // enter_work_dir: drive of the work directory
  bool cleaning_up = false;       // prepare_error_screen: the clean-up is under way
  bool work_dir_owned = false;    // create_work_dir: the work directory is this run's to remove
};

extern RunState run_state;

// Sets the per-file fields that the driver clears between files back to 0.
void clear_file_state();
