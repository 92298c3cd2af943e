// One call records a stage's outcome: the results it decides, and its cells on the upload's
// line, drawn at once or kept for the driver to show after the stage's own lines.
#include "velmoro/state/upload_outcome.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform/screen.hpp"
#include "velmoro/state/run_state.hpp"

namespace {

constexpr int16_t UNSET = 0;

std::string line_text(int row) { return screen_row_text(screen_active_page(), row); }

void fresh_line() {
  run_state = RunState{};
  run_state.display_mode = DISPLAY_SCREEN;
  screen_reset();
}

TEST(UploadOutcome, EachOutcomeSetsItsResultsAndItsCellsTogether) {
  enum Drawn { AT_ONCE, WHEN_SHOWN, NEVER };
  struct Case {
    StageOutcome outcome;
    const char* refusal;
    Drawn drawn;
    const char* cell;  // a text the cells put on the line
    int16_t final_result, integrity, virus, conversion;
  } cases[] = {
      {StageOutcome::INTEGRITY_PASSED, "", WHEN_SHOWN, "OK", UNSET, RESULT_OK, UNSET, UNSET},
      {StageOutcome::INTEGRITY_NOT_MADE, "", WHEN_SHOWN, "FAILED", RESULT_FAILED, RESULT_FAILED,
       RESULT_SKIPPED, RESULT_SKIPPED},
      {StageOutcome::PICTURE_REFUSED, "GIF HAS LESS THAN 16 COLORS", AT_ONCE, "16 COLORS",
       RESULT_FAILED, RESULT_FAILED, RESULT_SKIPPED, RESULT_SKIPPED},
      {StageOutcome::REJECTED, "FILE NOT WANTED", AT_ONCE, "NOT WANTED", RESULT_FAILED,
       RESULT_REJECTED, RESULT_SKIPPED, RESULT_SKIPPED},
      {StageOutcome::SCAN_CLEAN, "", WHEN_SHOWN, "OK", UNSET, UNSET, UNSET, UNSET},
      {StageOutcome::VIRUS_FOUND, "", WHEN_SHOWN, "FAILED", RESULT_FAILED, UNSET, RESULT_FAILED,
       RESULT_SKIPPED},
      {StageOutcome::SCAN_SKIPPED, "", AT_ONCE, "SKIPPED", UNSET, UNSET, RESULT_SKIPPED, UNSET},
      {StageOutcome::CONVERTED, "", WHEN_SHOWN, "OK", UNSET, UNSET, UNSET, RESULT_OK},
      {StageOutcome::REPACKED, "", WHEN_SHOWN, "SKIPPED", UNSET, UNSET, UNSET, RESULT_OK},
      {StageOutcome::CONVERSION_FAILED, "", WHEN_SHOWN, "FAILED", RESULT_FAILED, UNSET, UNSET,
       RESULT_FAILED},
      {StageOutcome::COMPRESSION_FAILED, "", AT_ONCE, "FAILED", RESULT_FAILED, UNSET, UNSET,
       RESULT_FAILED},
      {StageOutcome::NAME_REFUSED, "", NEVER, "", RESULT_FAILED, RESULT_FAILED, RESULT_SKIPPED,
       RESULT_SKIPPED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.outcome));
    fresh_line();
    int row = run_state.status_row;
    std::string blank = line_text(row);
    record_outcome(c.outcome, c.refusal);
    EXPECT_EQ(run_state.final_result, c.final_result);
    EXPECT_EQ(run_state.integrity_result, c.integrity);
    EXPECT_EQ(run_state.virus_result, c.virus);
    EXPECT_EQ(run_state.conversion_result, c.conversion);
    std::string recorded = line_text(row);
    show_recorded_outcome();
    std::string shown = line_text(row);
    show_recorded_outcome();
    EXPECT_EQ(line_text(row), shown) << "cells are drawn once";
    if (c.drawn == NEVER) {
      EXPECT_EQ(shown, blank);
      continue;
    }
    EXPECT_EQ(recorded != blank, c.drawn == AT_ONCE);
    EXPECT_NE(shown.find(c.cell), std::string::npos) << shown;
  }
}

TEST(UploadOutcome, ARefusalReplacesCellsNotYetShown) {
  fresh_line();
  int row = run_state.status_row;
  record_outcome(StageOutcome::INTEGRITY_PASSED);
  record_outcome(StageOutcome::REJECTED, "DATE TEST FAILED - FILES TOO OLD");
  std::string refused = line_text(row);
  EXPECT_NE(refused.find("FILES TOO OLD"), std::string::npos) << refused;
  show_recorded_outcome();
  EXPECT_EQ(line_text(row), refused) << "the test's OK is not drawn after its refusal";
  EXPECT_EQ(run_state.integrity_result, RESULT_REJECTED);
  EXPECT_EQ(run_state.final_result, RESULT_FAILED);
}

}  // namespace
