#pragma once
// A directory of our own beside an archive, for the temporary file a packer writes while
// it packs (zip's -b): its rename into place stays on one file system, and what a killed
// packer leaves there is hidden from the upload listing and removed by the next run.
#include <string>

namespace adapters {

// Makes the directory beside the archive; false when the archive's directory takes none.
bool make_packer_scratch(const std::string& archive, std::string& dir);
// Removes the directory and whatever the packer left in it.
void remove_packer_scratch(const std::string& dir);
// A new archive gets the usual mode less the umask, as one packed in place would; a packer
// whose temporary lay elsewhere leaves it private.
void give_new_archive_usual_mode(const std::string& archive);

}  // namespace adapters
