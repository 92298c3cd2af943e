#pragma once
// A checker of Teledisk (TD0) disk images: the signature and the header CRC, then the
// comment block, every track header and every sector with its data, each against its
// CRC; an image with advanced compression is expanded first.
#include <string>

namespace adapters {

enum class ImageCheck { SOUND, DAMAGED, UNREADABLE };

// Checks the image (host path); problem says what is wrong.
ImageCheck check_td0_image(const std::string& host_path, std::string& problem);
// Checks image bytes already read.
ImageCheck check_td0_bytes(const std::string& bytes, std::string& problem);

}  // namespace adapters
