#pragma once
// Where the work directory may lie and whether an existing one is velmoro's own: the
// clean-up of a run removes everything in it, so it must never be a place of the board.
#include <string>
#include <vector>

// The file velmoro keeps in every work directory it made, until it removes the directory:
// the leftovers of a run that was killed are then known to be its own. A dot name, which
// neither the packers nor the DOS searches of the stages take.
constexpr const char* WORK_DIR_MARK = ".velmoro-work";

enum class WorkDirState {
  ABSENT,             // nothing has the name: velmoro makes it
  EMPTY,              // an empty directory: velmoro may take it
  MARKED,             // a directory velmoro made: its contents are a run's leftovers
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
