#pragma once
// An upload's record renamed after a conversion.
#include <string>

// Gives the upload's record its new name after a conversion.
void rename_in_upload_list(const std::string& old_name, const std::string& new_name);
