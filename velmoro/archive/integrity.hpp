#pragma once
// Testing an archive in place, or by unpacking it into the work directory.
#include <string>

// The archiver's test: 0 passed, else the failure (the upload is disposed of), or
// CHECK_NOT_MADE when the archive could not be tested here (the upload is held back).
int test_archive_integrity(const std::string& path, const std::string& name);
// Unpacks into the work directory: 0 passed, else the failure, as above.
int extract_archive(const std::string& path, const std::string& name);
