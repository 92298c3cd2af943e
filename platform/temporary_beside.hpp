#pragma once
// Writing a file whole or not at all: into a fresh private file beside the target, synced,
// then renamed over it. A reader sees the old file or the new one, never a part.
#include <functional>
#include <string>

// The mode the fresh file takes before it is renamed into place.
enum class BesideMode {
  OF_TARGET,  // the target's, when it exists; private otherwise
  USUAL,      // 0666 less the umask, as a new file gets
  PRIVATE,    // readable and writable by the owner alone
};

// How finishing ended. DIRECTORY_NOT_SYNCED: the new file is in place, but its directory
// entry may not be on the disk yet.
enum class BesideEnd { DONE, WRITE_FAILED, CALLED_OFF, RENAME_FAILED, DIRECTORY_NOT_SYNCED };

struct TemporaryBeside {
  std::string target;     // the path renamed over, taken as it is
  std::string temporary;  // the fresh file, once made
  int fd = -1;            // open for writing until finished or discarded
};

// Whether the directory is synced after the rename. A file whose old contents are as good
// to get back after a crash (an archive whose comment was being replaced) may leave the
// rename to the file system's own journal: the old file or the new one comes back whole.
enum class BesideDirectory { SYNCED, LEFT_TO_THE_JOURNAL };

// Asked just before the rename; true calls it off and leaves the target as it was.
using BesideCalledOff = std::function<bool()>;

// Makes the fresh file in the target's directory; false when it cannot.
bool open_temporary_beside(const std::string& target, BesideMode mode, TemporaryBeside& file);
// Syncs and closes the file, asks called_off, renames it over the target and syncs the
// directory (unless left to the journal). On a write failure, a call-off or a failed rename the fresh file is removed
// and the target left alone.
BesideEnd finish_temporary_beside(TemporaryBeside& file, const BesideCalledOff& called_off,
                                  BesideDirectory directory = BesideDirectory::SYNCED);
// Closes and removes the fresh file, when writing it failed.
void discard_temporary_beside(TemporaryBeside& file);
