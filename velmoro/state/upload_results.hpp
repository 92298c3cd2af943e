#pragma once
// What happened to an upload, and the results table entries each happening sets. The stages
// record an event; only this unit writes final_result, integrity_result, virus_result and
// conversion_result.
#include <cstdint>

#include "common/final_verdict.hpp"

enum class UploadEvent {
  NOT_PROCESSED,       // an unknown kind or the empty run: nothing could be done
  REJECTED,            // the reject list or the date test threw it out
  NAME_REFUSED,        // its name could not be used: held back, never tested
  INTEGRITY_PASSED,    // the archive test, the unpacking or the GIF test passed
  INTEGRITY_FAILED,    // ... failed
  INTEGRITY_NOT_MADE,  // the archive or picture could not be tested here: not passed, held
  NOTHING_TO_TEST,     // no archive and no picture: the scan alone decides
  LEFT_UNTOUCHED,      // passed, and nothing more is done to it
  SCAN_SKIPPED,        // scanning is off
  VIRUS_FOUND,
  SCAN_NOT_COMPLETED,  // the scanner ended neither clean nor with a virus
  CONVERSION_SKIPPED,
  PACKED,              // converted, or packed per COMPRESS.DAT
  PACKING_FAILED,
};

// Sets the results the event decides and leaves the others as they are.
void record_event(UploadEvent event);

// The upload's verdict from the final result and what disposal did with it. The log, the
// report and the mail all take it from here.
FinalVerdict final_verdict();
// False once an event said a check could not be made (the name refused, the test not
// made, the scan not completed): such an upload is held or left, never failed or passed.
bool check_was_made();
