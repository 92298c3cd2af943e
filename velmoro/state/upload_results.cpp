#include "velmoro/state/upload_results.hpp"

#include "velmoro/state/run_state.hpp"

namespace {

constexpr int16_t KEEP = -1;  // the event leaves this result as it was

struct EventResults {
  UploadEvent event;
  int16_t final_result;
  int16_t integrity_result;
  int16_t virus_result;
  int16_t conversion_result;
};

constexpr int16_t OK = RESULT_OK;
constexpr int16_t FAILED = RESULT_FAILED;
constexpr int16_t SKIPPED = RESULT_SKIPPED;

const EventResults EVENT_RESULTS[] = {
    // event                            final                 integrity             virus    conversion
    {UploadEvent::NOT_PROCESSED,      RESULT_NOT_PROCESSED, RESULT_NOT_PROCESSED, SKIPPED, SKIPPED},
    {UploadEvent::REJECTED,           FAILED,               RESULT_REJECTED,      SKIPPED, SKIPPED},
    {UploadEvent::NAME_REFUSED,       FAILED,               FAILED,               SKIPPED, SKIPPED},
    {UploadEvent::INTEGRITY_PASSED,   KEEP,                 OK,                   KEEP,    KEEP},
    {UploadEvent::INTEGRITY_FAILED,   FAILED,               FAILED,               SKIPPED, SKIPPED},
    {UploadEvent::INTEGRITY_NOT_MADE, FAILED,               FAILED,               SKIPPED, SKIPPED},
    {UploadEvent::NOTHING_TO_TEST,    KEEP,                 SKIPPED,              KEEP,    KEEP},
    {UploadEvent::LEFT_UNTOUCHED,     KEEP,                 KEEP,                 SKIPPED, SKIPPED},
    {UploadEvent::SCAN_SKIPPED,       KEEP,                 KEEP,                 SKIPPED, KEEP},
    {UploadEvent::VIRUS_FOUND,        FAILED,               KEEP,                 FAILED,  SKIPPED},
    {UploadEvent::SCAN_NOT_COMPLETED, FAILED,               KEEP,                 FAILED,  SKIPPED},
    {UploadEvent::CONVERSION_SKIPPED, KEEP,                 KEEP,                 KEEP,    SKIPPED},
    {UploadEvent::PACKED,             KEEP,                 KEEP,                 KEEP,    OK},
    {UploadEvent::PACKING_FAILED,     FAILED,               KEEP,                 KEEP,    FAILED},
};

const RunState& rs = run_state;

bool passed() { return rs.final_result == RESULT_OK; }
bool failed_and_kept() { return rs.final_result == RESULT_FAILED && rs.upload_kept == 1; }
// Also under failed action A, for an upload that could not be checked.
bool failed_and_held() { return rs.final_result == RESULT_FAILED && rs.upload_moved == 1; }
// A forced deletion overrides the move option.
bool failed_and_moved() {
  return rs.final_result == RESULT_FAILED && rs.move_failed_files == 1 && rs.forced_delete != 1;
}
bool failed_and_deleted() { return rs.final_result == RESULT_FAILED && rs.move_failed_files == 0; }
bool deleted_by_force() { return rs.forced_delete == 1; }
bool skipped() { return rs.final_result == RESULT_NOT_PROCESSED; }

// The verdict comes from the first row that applies.
struct VerdictRule {
  bool (*applies)();
  FinalVerdict verdict;
};

const VerdictRule VERDICT_RULES[] = {
    {passed, FinalVerdict::PASSED},
    {failed_and_kept, FinalVerdict::KEPT},
    {failed_and_held, FinalVerdict::MOVED},
    {failed_and_moved, FinalVerdict::MOVED},
    {failed_and_deleted, FinalVerdict::DELETED},
    {deleted_by_force, FinalVerdict::DELETED},
    {skipped, FinalVerdict::SKIPPED},
};

void set(int16_t& field, int16_t value) {
  if (value != KEEP) field = value;
}

}  // namespace

void record_event(UploadEvent event) {
  RunState& rs = run_state;
  for (const EventResults& row : EVENT_RESULTS) {
    if (row.event != event) continue;
    set(rs.final_result, row.final_result);
    set(rs.integrity_result, row.integrity_result);
    set(rs.virus_result, row.virus_result);
    set(rs.conversion_result, row.conversion_result);
  }
  if (event == UploadEvent::VIRUS_FOUND) rs.virus_found = 1;
  if (event == UploadEvent::NAME_REFUSED || event == UploadEvent::INTEGRITY_NOT_MADE ||
      event == UploadEvent::SCAN_NOT_COMPLETED) {
    rs.check_not_made = 1;
  }
}

FinalVerdict final_verdict() {
  for (const VerdictRule& row : VERDICT_RULES) {
    if (row.applies()) return row.verdict;
  }
  return FinalVerdict::NONE;
}

bool check_was_made() { return run_state.check_not_made == 0; }
