#pragma once
// The temporary work directory into which archives are unpacked. velmoro marks the
// directory it makes or takes, and only ever clears a marked one.

// Ends the run at start-up, touching nothing, when the work directory is or holds the
// board's directory, overlaps the upload, holding or a tool's directory, or exists
// holding files velmoro did not put there.
void check_work_dir();
bool work_dir_exists();
// True when this run made or took the work directory, or it holds a killed run's
// leftovers: only then may an error exit clear and remove it.
bool work_dir_is_ours();
// Makes sure an empty, marked work directory exists (a killed run's leftovers cleared);
// ends the run when it cannot be created.
void create_work_dir();
// Empties the work directory at every depth, whatever the modes.
void clear_work_dir();
// Removes the work directory, everything in it and its mark; false when it is still there.
bool remove_work_dir();
// Makes the work directory current, and goes back. Errors are ignored.
void enter_work_dir();
void leave_work_dir();
