#pragma once
// The temporary work directory into which archives are unpacked.

bool work_dir_exists();
// Makes sure an empty work directory exists; ends the run when it cannot be created.
void create_work_dir();
// Empties the work directory: its files and one level of subdirectories.
void clear_work_dir();
// Removes the (empty) work directory; false when it is still there.
bool remove_work_dir();
// Makes the work directory current, and goes back. Errors are ignored.
void enter_work_dir();
void leave_work_dir();
