#pragma once
// What the sample board's operator reads: the upload list's records and the reports with
// the board's colour codes shown as terminal colours.
#include <string>
#include <vector>

struct UploadListRecord {
  std::string name;
  std::string description;
};

// The records of an UPLIST.BBS image: the count says how many, the bytes how many are whole.
std::vector<UploadListRecord> parse_upload_list(const std::string& bytes);
// The text with every "\xx" colour code of the board turned into an ANSI sequence, or
// removed when colour is false; unknown codes stay as they are.
std::string show_colour_codes(const std::string& text, bool colour);
