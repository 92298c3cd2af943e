#pragma once
// velcheck: one uploaded file through velmoro's whole pipeline, with the settings of the
// board in the current directory, for a BBS that runs one test command per upload.
#include <string>

enum VelcheckCode {
  VELCHECK_PASSED = 0,     // the file passed; possibly converted, under a possibly new name
  VELCHECK_FAILED = 1,     // the upload failed a check (and was disposed of as the board says)
  VELCHECK_NOT_CHECKED = 2,  // the check could not be made; the upload, if it exists, is kept
};

struct VelcheckResult {
  VelcheckCode code = VELCHECK_NOT_CHECKED;
  std::string passed_path;  // with VELCHECK_PASSED: the file's full path now
  std::string reason;       // otherwise: why, one or more lines; names in it escaped
};

// Checks the file (a path, absolute or relative to the board directory, the current one)
// by running the velmoro program at velmoro_path in mode N on a private upload directory
// that holds only this file, then reading the verdict velmoro logged.
VelcheckResult check_upload(const std::string& file, const std::string& caller, const std::string& velmoro_path);
