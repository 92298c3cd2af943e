#pragma once
// A checker of Teledisk (TD0) disk images: the signature and the header CRC, then the
// comment block, every track header and every sector with its data, each against its
// CRC; an image with advanced compression is expanded first.
#include <string>

namespace adapters {

// UNREADABLE: no such file; NOT_READ: the file is there but the host would not let it be
// opened or read, which says nothing about the image.
enum class ImageCheck { SOUND, DAMAGED, UNREADABLE, NOT_READ };

// Checks the image (host path); problem says what is wrong.
ImageCheck check_td0_image(const std::string& host_path, std::string& problem);
// Checks image bytes already read.
ImageCheck check_td0_bytes(const std::string& bytes, std::string& problem);

}  // namespace adapters
