#pragma once
// The DOS name an upload gets inside velcheck's private directory, and the caller's name
// that a result named by velmoro goes back under.
#include <string>

// An 8.3 name, upper case, from the letters and digits of name: its stem (UPLOAD when none
// is left, or when it would be a DOS device) and its extension when that is one to three
// such characters. Any name has one; the stage tools see only this.
std::string dos_name_for(const std::string& name);
// The name a result goes back under: the caller's own when velmoro kept the DOS name and
// the caller's extension claims no other kind than the one the upload was checked as,
// else the caller's stem with the result's extension, in the case of the caller's.
// "My Game.arj" whose result is UPLOAD.ZIP goes back as "My Game.zip"; "photo.zip" that
// was checked as the picture PHOTO.GIF goes back as "photo.gif".
std::string caller_name_for(const std::string& result, const std::string& dos_name, const std::string& caller_name);
// The n-th name to try when name is taken (n from 1): "stem-n.ext".
std::string numbered_name(const std::string& name, int n);
