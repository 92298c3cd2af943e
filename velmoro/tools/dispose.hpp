#pragma once
// Deleting or moving an upload that failed.
#include <string>

enum FileLocation { IN_UPLOAD_DIR = 0, IN_WORK_DIR = 1 };

// Deletes the file, or with failed_action "B" (and no force) copies it to failed_dir first.
// force 1 deletes whatever failed_action says and sets forced_delete. 0 when the file is gone.
int dispose_failed_file(const std::string& name, FileLocation location, int force);
