#pragma once
// The record layout of UPLIST.BBS and the search for an upload's record.
#include <string>

struct DosFile;

// A 16-bit record count and an unused byte, then the records.
constexpr long UPLOAD_LIST_FIRST_RECORD = 3;
constexpr long UPLOAD_LIST_RECORD_SIZE = 176;
// Offsets inside a record: the name field, the description's length byte and its text.
constexpr long NAME_TEXT_SIZE = 13;
constexpr long NAME_TEXT_MAX = 12;
constexpr long DESCRIPTION_LENGTH_AT = 53;
constexpr long DESCRIPTION_MAX = 60;

// Where record i starts in the file.
long upload_record_offset(long index);
// Opens UPLIST.BBS for reading and writing; ends the run when it cannot be opened.
DosFile* open_upload_list();
// The first record whose upper-cased name text contains the name upper-cased, or -1.
// Reads the file once from its start; records the count announces but the file lacks
// match nothing.
long find_upload_record(DosFile* list, const std::string& name);
