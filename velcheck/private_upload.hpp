#pragma once
// The private directory of one velcheck call, in the board directory: the upload under
// its DOS name in UP/, a lock its owner holds while it runs, and the note of a result being
// put back. The caller's file stays where it is until the verdict is known.
#include <string>
#include <vector>

struct PrivateDir {
  std::string path;        // absolute, ".velcheck-XXXXXX" in the board directory
  std::string upload_dir;  // path + "/UP"
  int owner_lock = -1;     // held until the directory is removed
};

// Makes the directory (mode 0700) and its upload directory and takes its lock.
bool open_private_dir(PrivateDir& dir, std::string& problem);
// Removes the directory with everything in it, then drops its lock.
void close_private_dir(PrivateDir& dir);
// Puts the caller's file into the upload directory as name: a hard link, or a copy when
// the file lives on another file system.
bool bring_in(const std::string& caller_path, const PrivateDir& dir, const std::string& name, std::string& problem);
// The one regular file left in dir, by name; "" when there is none or more than one.
std::string only_file_in(const std::string& dir);
// Renames from to to, never over an existing file; across file systems by a copy. False
// with a reason, its paths escaped for showing.
bool move_without_replacing(const std::string& from, const std::string& to, std::string& problem);
// Notes that the result at placed is about to stand for the caller's file at original, so
// that a call killed while doing so can be finished by the next.
void note_putting_back(const PrivateDir& dir, const std::string& original, const std::string& placed,
                       const std::string& result);
// Private directories of calls that were killed: finished or removed, one line each
// saying what was done.
std::vector<std::string> recover_left_private_dirs();
// Replaces the board's report file (relative to the board directory) with a copy of the
// call's own; the board lock is held.
void copy_report_for_mail(const std::string& own_report, const std::string& board_report);
// True when both paths name the same file.
bool same_file(const std::string& a, const std::string& b);
