#pragma once
// The report's words for the archivers' exit statuses: testing and unpacking an upload,
// and converting it to the target format.
#include <string>

// Messages of an integrity test or extraction, worded for the upload's archive_kind.
std::string archive_test_messages(int code);
// Messages of a conversion, worded for the conversion_target (or the taken target name).
std::string conversion_messages(int code);
