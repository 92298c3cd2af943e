#pragma once
// Converting archives to the operator's format, and packing plain files.
#include <string>

// Packs the work directory into the target format: the packer's status, 1 when the name
// existed or the packer left no archive. The upload is replaced only by an archive that is
// there; without a packer for the target a changed archive is re-packed in its own format.
int convert_archive(const std::string& name);
