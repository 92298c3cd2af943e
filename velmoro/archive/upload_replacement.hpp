#pragma once
// Putting a freshly packed archive in the place of the upload it was made from.
#include <string>

#include "velmoro/archive/packer_commands.hpp"

constexpr int PACKING_FAILED = 1;
// The extension an upload re-packed under its own name is kept under meanwhile.
constexpr const char* ASIDE_EXTENSION = ".$$$";

// Packs files into base_name + the packer's extension in the upload directory and puts the
// archive in the upload's place: the upload list is renamed and the upload deleted only
// once the packer succeeded and the archive is there. A failure leaves no archive behind,
// logs why and keeps the upload unconverted under its own name: in the upload directory,
// or moved to the holding directory with failed_action "B".
// A new name taken by another file deletes the upload and sets target_exists. Returns 0, the
// packer's status, NO_ARCHIVE_WRITTEN or PACKING_FAILED. A deletion that fails ends the run with delete_error.
int pack_in_place_of_upload(const std::string& name, const PackerCommand& packer,
                            const std::string& files, bool from_work_dir,
                            const std::string& delete_error);
// The run-state results of a packing stage: failed on a positive result, else converted.
void record_packing_result(int result);
