#pragma once
// What became of an upload in the end, and the word the activity log gives it; velcheck
// answers with the same word.
#include <string_view>

enum class FinalVerdict {
  PASSED,   // every check passed
  KEPT,     // failed or not passed, and left in the upload directory
  MOVED,    // failed or held, and now in the holding directory
  DELETED,  // failed and deleted
  SKIPPED,  // nothing could be done with it
  NONE,     // no verdict: the log's cell stays empty and the report says nothing
};

// The log's word for the verdict; "" for NONE.
std::string_view final_verdict_word(FinalVerdict verdict);
