#pragma once
// What a stage found, recorded in one call: the results it decides and the cells it puts on
// the upload's line of the status table, so that neither can be recorded without the other.
#include <string>

enum class StageOutcome {
  NOT_PROCESSED,       // an unknown kind or the empty run
  LEFT_UNTOUCHED,      // passed, and nothing more is done to it
  REJECTED,            // the reject list or the date test; the refusal is shown
  NAME_REFUSED,        // a name unusable under DOS: held back, never on the table
  INTEGRITY_PASSED,
  INTEGRITY_FAILED,
  INTEGRITY_NOT_MADE,  // it could not be tested here: held back, shown as failed
  PICTURE_REFUSED,     // a GIF below the board's minimums or refused for its marker
  SCAN_CLEAN,
  VIRUS_FOUND,
  SCAN_NOT_COMPLETED,
  SCAN_SKIPPED,
  CONVERSION_SKIPPED,
  CONVERTED,           // packed in the target format
  REPACKED,            // packed again in its own format: shown as no conversion
  CONVERSION_FAILED,
  COMPRESSED,          // packed per COMPRESS.DAT
  COMPRESSION_FAILED,
};

// Sets the results the outcome decides. Its cells are drawn now when the stage draws them
// itself, else kept for show_recorded_outcome; a later outcome replaces cells not yet drawn.
// refusal: the text of a REJECTED or PICTURE_REFUSED cell.
void record_outcome(StageOutcome outcome, const std::string& refusal = "");
// Draws the cells of the outcome last recorded, once; nothing when they were drawn already.
void show_recorded_outcome();
