#include "velmoro/driver/pipeline.hpp"

#include "common/archive_kinds.hpp"
#include "common/config.hpp"
#include "platform/ascii_case.hpp"
#include "velmoro/archive/advert_file.hpp"
#include "velmoro/archive/comments.hpp"
#include "velmoro/archive/compress_list.hpp"
#include "velmoro/archive/conversion.hpp"
#include "velmoro/archive/integrity.hpp"
#include "velmoro/archive/remove_list.hpp"
#include "velmoro/archive/self_extracting.hpp"
#include "velmoro/checks/member_dates.hpp"
#include "velmoro/checks/gif_check.hpp"
#include "velmoro/checks/reject_list.hpp"
#include "velmoro/checks/virus_scan.hpp"
#include "velmoro/board/lower_access.hpp"
#include "velmoro/report/activity_log.hpp"
#include "velmoro/board/sdi_description.hpp"
#include "velmoro/report/report_stages.hpp"
#include "velmoro/report/upload_report.hpp"
#include "velmoro/state/run_state.hpp"
#include "velmoro/state/status_table.hpp"
#include "velmoro/state/upload_outcome.hpp"
#include "velmoro/tools/work_dir.hpp"

namespace {

constexpr int ALREADY_IN_TARGET = -2;

RunState& rs = run_state;
UnknownKindCheck g_unknown_kind_check = nullptr;  // set by set_unknown_kind_check
TestedOnlyScan g_tested_only_scan = nullptr;      // set by set_tested_only_scan
WorkDirLook g_work_dir_look = nullptr;            // set by set_work_dir_look

bool conversion_off() { return rs.conversion_switch == SWITCH_OFF; }
bool scan_off() { return rs.scan_switch == SWITCH_OFF; }
bool no_added_file() { return lower_ascii(config.added_file) == "none"; }

// Nothing can be done with an unknown kind or the empty-directory pseudo-entry.
void skip_unknown() { record_outcome(StageOutcome::NOT_PROCESSED); }

// The upload passed and nothing more is done to it.
void finish_untouched() { record_outcome(StageOutcome::LEFT_UNTOUCHED); }

bool only_testing_needed() {
  return conversion_off() && scan_off() && config.date_test_count == 0 && no_added_file() &&
         config.use_desc_sdi == "n";
}

// The GIF test, or the archive's test in place or by extraction. -1 ends the file.
int test_upload(CurrentUpload& upload) {
  if (rs.archive_kind == KIND_GIF) {
    int r = test_gif(upload.file_path, upload.file_name);
    if (r == GIF_TOO_SMALL || r == GIF_TOO_FEW_COLORS || r == GIF_LITE_REFUSED) return -1;
    return r;
  }
  if (only_testing_needed()) return test_archive_integrity(upload.file_path, upload.file_name);
  return extract_archive(upload.file_path, upload.file_name);
}

// The virus scan and its consequences; false ends the file.
bool scan_upload(const CurrentUpload& upload, int& r) {
  if (rs.scan_switch == SWITCH_ON) {
    r = scan_for_viruses(upload.file_name);
    show_recorded_outcome();
  } else {
    record_outcome(StageOutcome::SCAN_SKIPPED);
  }
  if (rs.virus_found == 1 && config.access_action != "d") lower_user_access();
  return r == 0;
}

// The edits for the board: description, removed members, the board's advert file.
void edit_upload(const CurrentUpload& upload) {
  if (config.use_desc_sdi == "y") take_long_description(upload.file_name);
  apply_remove_list(upload.file_name);
  if (!no_added_file()) add_advert_file(upload.file_name);
}

// The conversion; ALREADY_IN_TARGET when the upload already has the target format.
int convert_upload(const CurrentUpload& upload, int r) {
  bool wanted = !conversion_off() && rs.archive_kind != rs.conversion_target;
  if (wanted || rs.archive_modified == 1 || rs.self_extracting == 1) {
    r = convert_archive(upload.file_name);
  } else {
    record_outcome(StageOutcome::CONVERSION_SKIPPED);
  }
  // A forced re-pack that failed keeps its failure; the target format alone is no success.
  if (rs.archive_kind == rs.conversion_target && rs.self_extracting != 1 && r == 0) {
    r = ALREADY_IN_TARGET;
  }
  return r;
}

// The checks by name: reject list, self-extractor search and COMPRESS.DAT; false ends the file.
bool pass_name_checks(CurrentUpload& upload) {
  if (check_reject_list(upload.file_name) != 0) return false;
  if (rs.archive_kind == KIND_UNKNOWN) {
    test_self_extracting(upload.file_path);
    bool converting = config.conversion_letter != std::string(1, NO_CONVERSION_LETTER);
    if (rs.archive_kind == KIND_UNKNOWN && converting &&
        apply_compress_list(upload.file_name) != NOT_LISTED) {
      return false;
    }
  }
  if (rs.archive_kind == KIND_UNKNOWN && g_unknown_kind_check != nullptr && g_unknown_kind_check(upload)) {
    return false;
  }
  if (rs.archive_kind == KIND_UNKNOWN || rs.archive_kind == KIND_NO_FILES) {
    skip_unknown();
    return false;
  }
  return true;
}

// Testing and the date test; false ends the file.
bool pass_tests(CurrentUpload& upload) {
  int r = test_upload(upload);
  if (r == -1) return false;
  if (config.date_test_count != 0 && r == 0 && test_file_dates(upload.file_name) != 0) {
    return false;
  }
  // The test's cells follow its report and progress lines (and are replaced by a refusal).
  show_recorded_outcome();
  if (r != 0) return false;
  const ArchiveKindRow* kind = find_archive_kind(rs.archive_kind);
  bool ends_after_test = kind && kind->ends_after_test;
  bool nothing_more = (conversion_off() && scan_off()) || ends_after_test;
  if (nothing_more) {
    bool scanned = ends_after_test && !scan_off() && g_tested_only_scan != nullptr && g_tested_only_scan(upload);
    if (!scanned) finish_untouched();
    return false;
  }
  return true;
}

}  // namespace

void set_unknown_kind_check(UnknownKindCheck check) { g_unknown_kind_check = check; }

void set_tested_only_scan(TestedOnlyScan scan) { g_tested_only_scan = scan; }

void set_work_dir_look(WorkDirLook look) { g_work_dir_look = look; }

void run_file_stages(CurrentUpload& upload) {
  upload.file_name = upper_ascii(upload.file_name);
  start_table_line(upload.file_name);
  if (reports_on() && upload.file_name != "NO_FILES") start_report(upload.file_name, upload.size);
  if (!pass_name_checks(upload) || !pass_tests(upload)) return;
  int r = 0;
  if (!scan_upload(upload, r)) return;
  edit_upload(upload);
  r = convert_upload(upload, r);
  show_recorded_outcome();
  if (config.comment_mode == "c" || (r != 0 && r != ALREADY_IN_TARGET)) return;
  process_comments(upload.file_path, upload.file_name);
}

void finish_file(const CurrentUpload& upload) {
  int16_t kind = rs.archive_kind;
  if (g_work_dir_look != nullptr && kind != KIND_GIF && kind != KIND_UNKNOWN && kind != KIND_NO_FILES) {
    g_work_dir_look(upload);
  }
  if (kind != KIND_GIF && kind != KIND_UNKNOWN && kind != KIND_NO_FILES) clear_work_dir();
  if (reports_on() && kind != KIND_NO_FILES) report_stage(STAGE_FINAL, 0);
  write_log_entry(upload.file_name);
}
