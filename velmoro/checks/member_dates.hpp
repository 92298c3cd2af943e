#pragma once
// Archives with too many old members.
#include <cstdint>
#include <string>

// Non-zero when too many unpacked members are dated before date_test_year; the upload is
// then deleted.
int test_file_dates(const std::string& name);
// The year of a DOS date word: 1980 plus its bits 9 to 15.
int dos_date_year(uint16_t date);
