#pragma once
// The verdict of a velcheck call, from the results its in-process run left in run_state,
// and where the caller's file goes accordingly.
#include <string>

#include "velcheck/private_upload.hpp"
#include "velcheck/velcheck.hpp"

struct UploadNames {
  std::string path;      // the caller's file, absolute
  std::string dir;       // its directory
  std::string name;      // its name
  std::string dos_name;  // its name in the private upload directory
};

// The verdict word, the kind, the stages' words, the tools' reasons and the conversion.
void read_outcome(VelcheckAnswer& answer);
// Sets the exit code and puts the caller's file where the verdict says: the result back
// under the caller's name, or the caller's file gone when velmoro deleted or held it.
void place_result(VelcheckAnswer& answer, const UploadNames& names, const PrivateDir& dir);
