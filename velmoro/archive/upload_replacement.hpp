#pragma once
// Putting a freshly packed archive in the place of the upload it was made from.
#include <functional>
#include <string>

#include "velmoro/archive/packer_commands.hpp"

constexpr int PACKING_FAILED = 1;
// The extension an upload re-packed under its own name is kept under meanwhile.
constexpr const char* ASIDE_EXTENSION = ".$$$";

// The changes on disk of a replacement, in the order they are made. Each is preceded by the
// journal's entry that lets a later run settle a kill that falls after it.
enum class ReplacementStep {
  JOURNAL_STARTED,   // the journal names the upload and the archive to come
  MOVED_ASIDE,       // an upload re-packed under its own name was moved out of the way
  PACKED,            // the packer succeeded and its archive is there
  JOURNAL_PACKED,    // the archive reached the disk and the journal says it is complete
  RECORD_RENAMED,    // the upload list record names the archive
  ORIGINAL_REMOVED,  // the upload is gone; the journal is removed next
};

// Packs files into base_name + the packer's extension in the upload directory and puts the
// archive in the upload's place: the upload list is renamed and the upload deleted only
// once the packer succeeded and the archive is there and on the disk; a journal in the
// board directory covers every step in between (see conversion_recovery.hpp). A failure
// leaves no archive behind, logs why and keeps the upload unconverted under its own name:
// in the upload directory, or moved to the holding directory with failed_action "B".
// A new name taken by another file deletes the upload and sets target_exists. Returns 0, the
// packer's status, NO_ARCHIVE_WRITTEN or PACKING_FAILED. A deletion that fails ends the run with delete_error.
int pack_in_place_of_upload(const std::string& name, const PackerCommand& packer,
                            const std::string& files, bool from_work_dir,
                            const std::string& delete_error);
// Called after each step (tests stop a run there); an empty function removes it.
void set_replacement_step_hook(std::function<void(ReplacementStep)> hook);
