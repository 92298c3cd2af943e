#include "velmoro/state/upload_outcome.hpp"

#include "velmoro/state/status_table.hpp"
#include "velmoro/state/upload_results.hpp"

namespace {

// Whether a stage's cells are drawn as it records them, or where the driver shows them
// after the stage's own report and progress lines.
enum class Drawn { AT_ONCE, WHEN_SHOWN, NEVER };

struct OutcomeRow {
  StageOutcome outcome;
  bool sets_results;
  UploadEvent event;
  TableMark mark;
  Drawn drawn;
};

using O = StageOutcome;
using E = UploadEvent;
using M = TableMark;

const OutcomeRow OUTCOMES[] = {
    {O::NOT_PROCESSED, true, E::NOT_PROCESSED, M::NOT_PROCESSED, Drawn::AT_ONCE},
    {O::LEFT_UNTOUCHED, true, E::LEFT_UNTOUCHED, M::LEFT_UNTOUCHED, Drawn::AT_ONCE},
    {O::REJECTED, true, E::REJECTED, M::REFUSED, Drawn::AT_ONCE},
    {O::NAME_REFUSED, true, E::NAME_REFUSED, M::REFUSED, Drawn::NEVER},
    {O::INTEGRITY_PASSED, true, E::INTEGRITY_PASSED, M::INTEGRITY_OK, Drawn::WHEN_SHOWN},
    {O::INTEGRITY_FAILED, true, E::INTEGRITY_FAILED, M::INTEGRITY_FAILED, Drawn::WHEN_SHOWN},
    {O::INTEGRITY_NOT_MADE, true, E::INTEGRITY_NOT_MADE, M::INTEGRITY_FAILED, Drawn::WHEN_SHOWN},
    {O::PICTURE_REFUSED, true, E::INTEGRITY_FAILED, M::REFUSED, Drawn::AT_ONCE},
    {O::SCAN_CLEAN, false, E::SCAN_SKIPPED, M::SCAN_OK, Drawn::WHEN_SHOWN},
    {O::VIRUS_FOUND, true, E::VIRUS_FOUND, M::SCAN_FAILED, Drawn::WHEN_SHOWN},
    {O::SCAN_NOT_COMPLETED, true, E::SCAN_NOT_COMPLETED, M::SCAN_FAILED, Drawn::WHEN_SHOWN},
    {O::SCAN_SKIPPED, true, E::SCAN_SKIPPED, M::SCAN_SKIPPED, Drawn::AT_ONCE},
    {O::CONVERSION_SKIPPED, true, E::CONVERSION_SKIPPED, M::CONVERSION_SKIPPED, Drawn::WHEN_SHOWN},
    {O::CONVERTED, true, E::PACKED, M::CONVERSION_OK, Drawn::WHEN_SHOWN},
    {O::REPACKED, true, E::PACKED, M::CONVERSION_SKIPPED, Drawn::WHEN_SHOWN},
    {O::CONVERSION_FAILED, true, E::PACKING_FAILED, M::CONVERSION_FAILED, Drawn::WHEN_SHOWN},
    {O::COMPRESSED, true, E::PACKED, M::COMPRESSED, Drawn::AT_ONCE},
    {O::COMPRESSION_FAILED, true, E::PACKING_FAILED, M::COMPRESSION_FAILED, Drawn::AT_ONCE},
};

// The cells recorded and not drawn yet.
struct PendingCells {
  bool waiting = false;
  TableMark mark = TableMark::NOT_PROCESSED;
  std::string refusal;
};

PendingCells pending;

}  // namespace

void record_outcome(StageOutcome outcome, const std::string& refusal) {
  for (const OutcomeRow& row : OUTCOMES) {
    if (row.outcome != outcome) continue;
    if (row.sets_results) record_event(row.event);
    pending = {row.drawn == Drawn::WHEN_SHOWN, row.mark, refusal};
    if (row.drawn == Drawn::AT_ONCE) mark_table(row.mark, refusal);
    return;
  }
}

void show_recorded_outcome() {
  if (!pending.waiting) return;
  pending.waiting = false;
  mark_table(pending.mark, pending.refusal);
}
