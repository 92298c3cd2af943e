#pragma once
// Deleting or moving an upload that failed.
#include <string>

#include "velmoro/tools/error_exit.hpp"

enum FileLocation { IN_UPLOAD_DIR = 0, IN_WORK_DIR = 1 };

// Deletes the file, or with failed_action "B" (and no force) moves it to failed_dir. force 1
// deletes whatever failed_action says and sets forced_delete. 0 when the file is gone, or
// when the move could not copy it: then it stays where it was, upload_kept and hold_refused
// are set and the log names the file and the holding directory. A move never writes over
// a file already held: a taken name makes it NAME.001 to NAME.999 there, and the log says so.
// A completed move sets upload_moved. A copy made whose original cannot be deleted is
// removed again (the file stays in the upload directory, upload_kept set, the log says so)
// and the result is 1.
int dispose_failed_file(const std::string& name, FileLocation location, int force);

// An upload that passed its checks but was not passed (its conversion failed for a reason
// of the host): moved to failed_dir when failures are kept,
// else left in the upload directory with upload_kept set. Never deleted. 0, or 1 when the
// move copied it but could not delete the original.
int hold_unpassed_file(const std::string& name);

// An upload that could not be checked at all (its test not made, its scan not completed,
// its name one DOS cannot hold): moved to failed_dir whatever failed_action says, since the
// upload directory would offer it to callers. Kept in place, as dispose_failed_file keeps a
// file, when failed_dir cannot take it. Never deleted. 0, or 1 when the move copied it but
// could not delete the original.
int hold_unchecked_file(const std::string& name);

// dispose_failed_file, and the run ends with error when the file cannot be disposed of.
void dispose_or_end_run(const std::string& name, int force, const RunError& error);
// hold_unpassed_file, and the run ends with error when the moved original cannot be deleted.
void hold_or_end_run(const std::string& name, const RunError& error);
// hold_unchecked_file, and the run ends with error when the moved original cannot be deleted.
void hold_unchecked_or_end_run(const std::string& name, const RunError& error);
