#pragma once
// The board's upload list UPLIST.BBS.
#include <string>

// Copies the first line of an unpacked DESC.SDI into the upload's long description.
void take_long_description(const std::string& name);
// Gives the upload's record its new name after a conversion.
void rename_in_upload_list(const std::string& old_name, const std::string& new_name);
