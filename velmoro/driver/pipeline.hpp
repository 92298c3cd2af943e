#pragma once
// The per-file pipeline: every stage of one upload, then its end-of-file steps.
#include <cstdint>
#include <string>

struct CurrentUpload {
  std::string file_name;  // the entry's name, upper-cased when its stages start
  std::string file_path;  // upload_dir + name (identification lower-cases it)
  uint32_t size = 0;      // the entry's size
};

// Runs the stages of one upload with their gates, writing the status-table cells.
void run_file_stages(CurrentUpload& upload);
// The end-of-file steps: work directory cleared, verdict reported and mailed, log entry.
void finish_file(const CurrentUpload& upload);
// An in-process caller's check of an upload whose kind no stage knows (a text, a picture,
// a program): true when it dealt with the upload and recorded its events. None by default.
using UnknownKindCheck = bool (*)(CurrentUpload& upload);
void set_unknown_kind_check(UnknownKindCheck check);
// Called for a passed upload of a kind that ends after its test (a picture, a disk image)
// while scanning is on, in place of leaving it as it is; true when it took the upload over
// (velcheck scans it as it is). nullptr, as velmoro runs: it is left as it is, unscanned.
using TestedOnlyScan = bool (*)(CurrentUpload& upload);
void set_tested_only_scan(TestedOnlyScan scan);
// An in-process caller's look at the work directory (the unpacked members) before the end
// of the file clears it. None by default.
using WorkDirLook = void (*)(const CurrentUpload& upload);
void set_work_dir_look(WorkDirLook look);
