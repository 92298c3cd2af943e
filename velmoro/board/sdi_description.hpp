#pragma once
// The long description an upload brings in its DESC.SDI.
#include <string>

// Copies the first line of an unpacked DESC.SDI into the upload's long description.
void take_long_description(const std::string& name);
