#include "velmoro/driver/pipeline.hpp"

#include "common/config.hpp"
#include "common/show_text.hpp"
#include "platform/dos_path.hpp"
#include "platform/screen.hpp"
#include "velmoro/archive/archive_kind.hpp"
#include "velmoro/archive/conversion.hpp"
#include "velmoro/archive/editing.hpp"
#include "velmoro/archive/integrity.hpp"
#include "velmoro/checks/gif_test.hpp"
#include "velmoro/checks/reject_list.hpp"
#include "velmoro/checks/virus_scan.hpp"
#include "velmoro/run/console.hpp"
#include "velmoro/run/run_state.hpp"
#include "velmoro/report/activity_log.hpp"
#include "velmoro/report/mail.hpp"
#include "velmoro/report/upload_list.hpp"
#include "velmoro/report/upload_report.hpp"
#include "velmoro/tools/work_dir.hpp"

namespace {

constexpr int ALREADY_IN_TARGET = -2;

RunState& rs = run_state;

// A table cell written in both display modes.
void show_cell(int column, int color, const std::string& text) {
  show_text(rs.status_row, column, color, COLOR_BLACK, 0, text);
}

void screen_cell(int column, int color, const std::string& text) {
  show_cell_in_screen_mode(rs.status_row, column, color, text);
}

void next_table_row() {
  ++rs.status_row;
  screen_set_cursor(rs.status_row, 1);
}

bool mailing() { return config.mail_reports == "y"; }
bool conversion_off() { return rs.conversion_switch == SWITCH_OFF; }
bool scan_off() { return rs.scan_switch == SWITCH_OFF; }
bool no_added_file() { return lower_ascii(config.added_file) == "none"; }

// Path S: nothing can be done with an unknown kind or the empty-directory pseudo-entry.
void skip_unknown() {
  if (screen_mode()) {
    screen_cell(68, COLOR_LIGHT_GREEN, "SKIPPED");
    next_table_row();
  }
  rs.conversion_result = RESULT_SKIPPED;
  rs.virus_result = RESULT_SKIPPED;
  rs.integrity_result = RESULT_NOT_PROCESSED;
  rs.final_result = RESULT_NOT_PROCESSED;
}

// Path F: the integrity test failed.
void show_integrity_failed() {
  show_cell(15, COLOR_LIGHT_RED, "FAILED");
  show_cell(68, COLOR_LIGHT_RED, "FAILED");
  next_table_row();
}

// Path N: the upload passed and nothing more is done to it.
void finish_untouched() {
  if (screen_mode()) {
    screen_cell(28, COLOR_LIGHT_GREEN, "SKIPPED       SKIPPED");
    screen_cell(70, COLOR_YELLOW, "OK");
    next_table_row();
  }
  rs.conversion_result = RESULT_SKIPPED;
  rs.virus_result = RESULT_SKIPPED;
}

void start_table_line(CurrentUpload& upload) {
  if (rs.status_row == TABLE_FULL_ROW) {
    if (screen_mode()) screen_clear();
    draw_status_screen();
    rs.status_row = FIRST_TABLE_ROW;
  }
  upload.file_name = upper_ascii(upload.file_name);
  screen_cell(1, COLOR_WHITE, upload.file_name);
}

bool only_testing_needed() {
  return conversion_off() && scan_off() && config.date_test_count == 0 && no_added_file() &&
         config.use_desc_sdi == "n";
}

// P7: the GIF test, or the archive's test in place or by extraction. -1 ends the file.
int test_upload(CurrentUpload& upload) {
  if (rs.archive_kind == KIND_GIF) {
    int r = test_gif(upload.file_path, upload.file_name);
    if (r == GIF_TOO_SMALL || r == GIF_TOO_FEW_COLORS || r == GIF_LITE_REFUSED) return -1;
    return r;
  }
  if (only_testing_needed()) return test_archive_integrity(upload.file_path, upload.file_name);
  return extract_archive(upload.file_path, upload.file_name);
}

// P12 to P14: the virus scan and its consequences; false ends the file.
bool scan_upload(const CurrentUpload& upload, int& r) {
  if (rs.scan_switch == SWITCH_ON) {
    r = scan_for_viruses(upload.file_name);
    if (r == 0) {
      show_cell(31, COLOR_YELLOW, "OK");
    } else {
      show_cell(29, COLOR_LIGHT_RED, "FAILED");
      show_cell(68, COLOR_LIGHT_RED, "FAILED");
      next_table_row();
    }
  } else {
    rs.virus_result = RESULT_SKIPPED;
    show_cell(28, COLOR_LIGHT_GREEN, "SKIPPED");
  }
  if (rs.virus_found == 1 && config.access_action != "d") lower_user_access();
  return r == 0;
}

// P15 to P17: description, removed members, the board's advert file.
void edit_upload(const CurrentUpload& upload) {
  if (config.use_desc_sdi == "y") take_long_description(upload.file_name);
  apply_remove_list(upload.file_name);
  if (!no_added_file()) add_advert_file(upload.file_name);
}

// P18: conversion; -2 when the upload already has the target format.
int convert_upload(const CurrentUpload& upload, int r) {
  bool wanted = !conversion_off() && rs.archive_kind != rs.conversion_target;
  if (wanted || rs.archive_modified == 1 || rs.self_extracting == 1) {
    r = convert_archive(upload.file_name);
  } else {
    rs.conversion_result = RESULT_SKIPPED;
  }
  // A forced re-pack that failed keeps its failure; the target format alone is no success.
  if (rs.archive_kind == rs.conversion_target && rs.self_extracting != 1 && r == 0) {
    r = ALREADY_IN_TARGET;
  }
  return r;
}

// P19: the conversion and final cells, in screen mode only.
void show_conversion_cells(int r) {
  if (!screen_mode()) return;
  if (r == 0 && !conversion_off()) {
    screen_cell(45, COLOR_YELLOW, "OK");
    screen_cell(70, COLOR_YELLOW, "OK");
  } else if (r != 0 && r != ALREADY_IN_TARGET) {
    screen_cell(43, COLOR_LIGHT_RED, "FAILED");
    screen_cell(68, COLOR_LIGHT_RED, "FAILED");
  } else {
    screen_cell(42, COLOR_LIGHT_GREEN, "SKIPPED");
    screen_cell(70, COLOR_YELLOW, "OK");
  }
  next_table_row();
}

// P4 to P6: reject list, self-extractor search and COMPRESS.DAT; false ends the file.
bool pass_name_checks(CurrentUpload& upload) {
  if (check_reject_list(upload.file_name) != 0) return false;
  if (rs.archive_kind == KIND_UNKNOWN) {
    test_self_extracting(upload.file_path);
    if (rs.archive_kind == KIND_UNKNOWN && config.conversion_letter != "h" &&
        apply_compress_list(upload.file_name) != NOT_LISTED) {
      return false;
    }
  }
  if (rs.archive_kind == KIND_UNKNOWN || rs.archive_kind == KIND_NO_FILES) {
    skip_unknown();
    return false;
  }
  return true;
}

// P7 to P11: testing and the date test; false ends the file.
bool pass_tests(CurrentUpload& upload) {
  int r = test_upload(upload);
  if (r == -1) return false;
  if (config.date_test_count != 0 && r == 0 && test_file_dates(upload.file_name) != 0) {
    return false;
  }
  if (r != 0) {
    show_integrity_failed();
    return false;
  }
  show_cell(17, COLOR_YELLOW, "OK");
  bool nothing_more = (conversion_off() && scan_off()) || rs.archive_kind == KIND_SDN ||
                      rs.archive_kind == KIND_GIF || rs.archive_kind == KIND_TD0;
  if (nothing_more) {
    finish_untouched();
    return false;
  }
  return true;
}

}  // namespace

void run_file_stages(CurrentUpload& upload) {
  start_table_line(upload);
  if (mailing() && upload.file_name != "NO_FILES") start_report(upload.file_name, upload.size);
  if (!pass_name_checks(upload) || !pass_tests(upload)) return;
  int r = 0;
  if (!scan_upload(upload, r)) return;
  edit_upload(upload);
  r = convert_upload(upload, r);
  show_conversion_cells(r);
  if (config.comment_mode == "c" || (r != 0 && r != ALREADY_IN_TARGET)) return;
  process_comments(upload.file_path, upload.file_name);
}

void finish_file(const CurrentUpload& upload) {
  int16_t kind = rs.archive_kind;
  if (kind != KIND_GIF && kind != KIND_UNKNOWN && kind != KIND_NO_FILES) clear_work_dir();
  if (mailing() && kind != KIND_NO_FILES) report_stage(STAGE_FINAL, 0);
  write_log_entry(upload.file_name);
}
