#pragma once
// Where the work directory may lie and whether an existing one is velmoro's own: the
// clean-up of a run removes everything in it, so it must never be a place of the board.
#include <string>
#include <vector>

// The file beside a work directory that velmoro made or took, kept until it removes the
// directory: the leftovers of a run that was killed are then known to be its own. It holds
// the directory's device and inode, so that it vouches for that one directory only; it
// lies outside, where no unpacker, packer or scanner sees it.
std::string work_dir_mark_path(const std::string& work_dir);
// Writes the mark for the existing work directory; false when it cannot.
bool mark_work_dir(const std::string& work_dir);
// Removes the mark, once the work directory is gone.
void unmark_work_dir(const std::string& work_dir);

enum class WorkDirState {
  ABSENT,             // nothing has the name: velmoro makes it
  EMPTY,              // an empty directory: velmoro may take it
  MARKED,             // a directory velmoro marked: its contents are a run's leftovers
  FOREIGN,            // a directory holding files velmoro did not put there
  NOT_A_DIRECTORY,    // a file, a symlink or a directory that cannot be read
};

// What the work directory's DOS path names now.
WorkDirState work_dir_state(const std::string& work_dir);

// How the work directory must stand to a place of the board.
enum class PlaceRule {
  NOT_AT_OR_ABOVE,  // neither the place nor one of its parents (it may lie inside it)
  APART,            // neither the place, nor a parent, nor inside it
};

struct BoardPlace {
  std::string what;     // for the message: "the upload directory"
  std::string dos_dir;  // the place's directory, as the settings name it
  PlaceRule rule;
};

// The first place that the work directory would overlap against its rule, compared after
// resolving "..", symlinks and case; nullptr when it overlaps none.
const BoardPlace* overlapped_place(const std::string& work_dir, const std::vector<BoardPlace>& places);
