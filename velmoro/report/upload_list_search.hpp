#pragma once
// Finding an upload's record in UPLIST.BBS.
#include <string>

struct DosFile;

// The first record whose upper-cased name text contains the name upper-cased, or -1.
// Reads the file once from its start; records the count announces but the file does not
// hold whole match nothing.
long find_upload_record(DosFile* list, const std::string& name);
