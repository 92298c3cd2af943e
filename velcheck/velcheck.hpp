#pragma once
// velcheck: one uploaded file through velmoro's stages, run in this process with the
// settings of the board in the current directory, for a BBS that runs one test command
// per upload.
#include <string>
#include <vector>

enum VelcheckCode {
  VELCHECK_PASSED = 0,       // the file passed; possibly converted, under a possibly new name
  VELCHECK_FAILED = 1,       // the upload failed a check (and was disposed of as the board says)
  VELCHECK_NOT_CHECKED = 2,  // the check could not be made; the upload is held or left
};

struct VelcheckRequest {
  std::string file;         // the caller's file, absolute or relative to the board directory
  std::string caller;       // the uploader, "_" between words; "" for none
  bool mail = true;         // false: no report is mailed, whatever velmoro.cfg says
  bool log = true;          // false: nothing is added to velmoro.log
};

// One stage's result as the log words it: "OK", "FAIL", "SKIPPED", or "" for none.
struct StageWords {
  std::string integrity, virus, conversion;
};

struct VelcheckAnswer {
  VelcheckCode code = VELCHECK_NOT_CHECKED;
  std::string verdict;        // the log's final word: "OK", "DELETED", "MOVED", "KEPT", "SKIPPED", ""
  std::string final_path;     // where the file is now; "" when it was deleted or is unknown
  std::string original_name;  // the caller's file name, as given
  std::string kind;           // "ZIP", "ARJ", ... or "unknown"
  StageWords stages;
  std::vector<std::string> reasons;  // raw: the stage tools' reasons, then velcheck's own
  std::vector<std::string> notes;    // recoveries of stopped calls, already escaped
  std::string description;    // the upload's description, UTF-8, at most 20 lines
  int members = -1;           // members unpacked, -1 when not known
  bool converted = false;
};

VelcheckAnswer check_upload(const VelcheckRequest& request);
