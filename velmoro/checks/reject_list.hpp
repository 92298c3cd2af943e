#pragma once
// Unwanted names (REJECT.DAT) and archives with too many old members.
#include <string>

// Non-zero when REJECT.DAT lists the name; the upload is then disposed of.
int check_reject_list(const std::string& name);
// Non-zero when too many unpacked members are dated before date_test_year.
int test_file_dates(const std::string& name);
