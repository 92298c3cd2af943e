#pragma once
// The subject of a report's mail, read from the report velmoro wrote, so that a mail
// reader's index tells the uploads apart.
#include <string>

namespace adapters {

// "Upload report: NAME VERDICT" (passed, kept, moved, deleted or skipped): the name from
// the report's first line ("... uploaded the file NAME (N bytes)."), the verdict from the
// last line that is one of velmoro's verdicts. The fallback when the report shows either
// not (a text that is no report of velmoro's).
std::string report_subject(const std::string& body, const std::string& fallback);

}  // namespace adapters
