#pragma once
// What velmoro's activity log says about the one upload of a velcheck run.
#include <string>
#include <vector>

#include "common/final_verdict.hpp"

struct LogVerdict {
  bool found = false;            // a verdict line with "Final-" was found
  std::string final_word;        // after "Final-", as written
  FinalVerdict final_verdict = FinalVerdict::NONE;  // what final_word names; NONE for no word
  std::vector<std::string> failed_stages;  // "Integrity", "Virus test", "Conversion" marked FAIL
  std::vector<std::string> lines;          // every line the run appended, without line ends
};

// Reads the text a run appended to velmoro.log (DOS line ends). The last verdict line
// counts: a run of velcheck gives velmoro exactly one upload.
LogVerdict read_log_verdict(const std::string& appended);
