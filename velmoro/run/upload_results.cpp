#include "velmoro/run/upload_results.hpp"

#include "velmoro/run/run_state.hpp"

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
    {UploadEvent::LEFT_UNTOUCHED,     KEEP,                 KEEP,                 SKIPPED, SKIPPED},
    {UploadEvent::SCAN_SKIPPED,       KEEP,                 KEEP,                 SKIPPED, KEEP},
    {UploadEvent::VIRUS_FOUND,        FAILED,               KEEP,                 FAILED,  SKIPPED},
    {UploadEvent::SCAN_NOT_COMPLETED, FAILED,               KEEP,                 FAILED,  SKIPPED},
    {UploadEvent::CONVERSION_SKIPPED, KEEP,                 KEEP,                 KEEP,    SKIPPED},
    {UploadEvent::PACKED,             KEEP,                 KEEP,                 KEEP,    OK},
    {UploadEvent::PACKING_FAILED,     FAILED,               KEEP,                 KEEP,    FAILED},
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
}
