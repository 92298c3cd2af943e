#pragma once
// The record layout of UPLIST.BBS.
#include <cstddef>
#include <string>

struct DosFile;

// A 16-bit record count and an unused byte, then the records.
constexpr long UPLOAD_LIST_FIRST_RECORD = 3;
constexpr long UPLOAD_LIST_RECORD_SIZE = 176;
// Inside a record: the 13-byte name field of at most 12 characters, then at 53 the
// description's length byte and its text of at most 60 characters.
constexpr long NAME_TEXT_SIZE = 13;
constexpr long NAME_TEXT_MAX = 12;
constexpr long DESCRIPTION_LENGTH_AT = 53;
constexpr long DESCRIPTION_MAX = 60;
// The search reads the list in blocks of this size, a multiple of 4 KiB.
constexpr size_t UPLOAD_LIST_BLOCK_BYTES = 22 * 4096;

// Where record i starts in the file.
long upload_record_offset(long index);
// Opens UPLIST.BBS for reading and writing; ends the run when it cannot be opened.
DosFile* open_upload_list();
