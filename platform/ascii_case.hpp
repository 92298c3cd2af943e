#pragma once
// ASCII case changes: DOS names and the settings' letters are compared this way, whatever
// the host's locale says.
#include <string>

// The text upper-cased in ASCII.
std::string upper_ascii(std::string text);
// The text lower-cased in ASCII.
std::string lower_ascii(std::string text);
// One character lower-cased in ASCII.
char lower_char(char ch);
