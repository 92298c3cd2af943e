#pragma once
// The records of a whole UPLIST.BBS image, for the tools that create and list the file.
#include <string>
#include <vector>

struct UploadListRecord {
  std::string name;         // the name text up to its first NUL, at most 13 bytes
  std::string description;  // the long description, at most 60 bytes
};

// The records of an UPLIST.BBS image: the count says how many, the bytes how many are
// whole; a description length past the field's is taken as the field's.
std::vector<UploadListRecord> parse_upload_list(const std::string& bytes);
// The bytes of an UPLIST.BBS that holds no record.
std::string empty_upload_list();
