#pragma once
// Checking a GIF picture from its header to its trailer with giflib, every image decoded.
#include <string>

namespace adapters {

enum class GifCheck {
  SOUND,              // header, every image and the trailer are sound
  SOUND_WITH_REMARK,  // sound, but bytes follow the trailer
  DAMAGED,            // not a GIF, a bad header or record, an incomplete image, no image
                          // or no trailer
  MISSING,            // no such file, or not a regular file
  UNCHECKED,          // could not be checked: unreadable, out of memory, over a limit
};

// Checks the picture at the host path, decoding at most max_pixels pixels in all; problem
// gets one line saying what is wrong or remarkable ("" when the picture is sound).
GifCheck check_gif_picture(const std::string& host_path, long long max_pixels, std::string& problem);

}  // namespace adapters
