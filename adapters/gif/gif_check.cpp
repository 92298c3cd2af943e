#include "adapters/gif/gif_check.hpp"

#include <gif_lib.h>

#include <cstdio>
#include <vector>

#include "adapters/common/dos_files.hpp"

namespace adapters {

namespace {

// giflib keeps a record of every image it meets; an animation of more frames than this is
// no picture for a board, and the cap bounds that memory.
constexpr int MAX_GIF_IMAGES = 65536;

struct GifWalk {
  GifFileType* gif = nullptr;
  FILE* file = nullptr;
  long long pixels_left = 0;  // what the pixel limit still allows
  int images = 0;
  std::string problem;
};

int read_from_file(GifFileType* gif, GifByteType* buffer, int length) {
  if (length <= 0) return 0;
  return static_cast<int>(std::fread(buffer, 1, static_cast<size_t>(length), static_cast<FILE*>(gif->UserData)));
}

// A giflib error: the picture's fault, unless the file itself or memory failed us.
GifCheck giflib_failure(GifWalk& walk, int error) {
  if (std::ferror(walk.file)) {
    walk.problem = "the picture could not be read";
    return GifCheck::UNCHECKED;
  }
  if (error == D_GIF_ERR_NOT_ENOUGH_MEM) {
    walk.problem = "out of memory";
    return GifCheck::UNCHECKED;
  }
  const char* text = GifErrorString(error);
  walk.problem = std::feof(walk.file) ? "picture damaged: it ends too soon"
                                      : std::string("picture damaged: ") + (text != nullptr ? text : "unknown error");
  return GifCheck::DAMAGED;
}

GifCheck walk_failure(GifWalk& walk) { return giflib_failure(walk, walk.gif->Error); }

GifCheck check_image(GifWalk& walk) {
  if (DGifGetImageDesc(walk.gif) == GIF_ERROR) return walk_failure(walk);
  const GifImageDesc& image = walk.gif->Image;
  if (image.Width <= 0 || image.Height <= 0) {
    walk.problem = "picture damaged: an image without pixels";
    return GifCheck::DAMAGED;
  }
  long long pixels = static_cast<long long>(image.Width) * image.Height;
  if (pixels > walk.pixels_left || ++walk.images > MAX_GIF_IMAGES) {
    walk.problem = "picture too large to check here";
    return GifCheck::UNCHECKED;
  }
  walk.pixels_left -= pixels;
  // One line at a time: a picture is checked, never held whole in memory.
  std::vector<GifPixelType> line(static_cast<size_t>(image.Width));
  for (int row = 0; row < image.Height; ++row) {
    if (DGifGetLine(walk.gif, line.data(), image.Width) == GIF_ERROR) return walk_failure(walk);
  }
  return GifCheck::SOUND;
}

GifCheck check_extension(GifWalk& walk) {
  int code = 0;
  GifByteType* block = nullptr;
  if (DGifGetExtension(walk.gif, &code, &block) == GIF_ERROR) return walk_failure(walk);
  while (block != nullptr) {
    if (DGifGetExtensionNext(walk.gif, &block) == GIF_ERROR) return walk_failure(walk);
  }
  return GifCheck::SOUND;
}

// Every record up to the trailer; anything else ends the walk with its verdict.
GifCheck check_records(GifWalk& walk) {
  for (;;) {
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(walk.gif, &record) == GIF_ERROR) return walk_failure(walk);
    if (record == TERMINATE_RECORD_TYPE) return GifCheck::SOUND;
    // giflib gives only these three records; any other byte is an error above.
    GifCheck check = record == IMAGE_DESC_RECORD_TYPE ? check_image(walk) : check_extension(walk);
    if (check != GifCheck::SOUND) return check;
  }
}

GifCheck check_open_picture(GifWalk& walk) {
  int error = 0;
  walk.gif = DGifOpen(walk.file, read_from_file, &error);
  if (walk.gif == nullptr) return giflib_failure(walk, error);
  GifCheck check = check_records(walk);
  if (check == GifCheck::SOUND && walk.images == 0) {
    walk.problem = "picture damaged: it holds no image";
    check = GifCheck::DAMAGED;
  }
  if (check == GifCheck::SOUND && std::fgetc(walk.file) != EOF) {
    walk.problem = "bytes follow the picture's trailer";
    check = GifCheck::SOUND_WITH_REMARK;
  }
  DGifCloseFile(walk.gif, &error);
  return check;
}

}  // namespace

GifCheck check_gif_picture(const std::string& host_path, long long max_pixels, std::string& problem) {
  problem.clear();
  if (!is_host_file(host_path)) {
    problem = "picture not found: " + host_path;
    return GifCheck::MISSING;
  }
  GifWalk walk;
  walk.pixels_left = max_pixels;
  walk.file = std::fopen(host_path.c_str(), "rb");
  if (walk.file == nullptr) {
    problem = "the picture could not be opened: " + host_path;
    return GifCheck::UNCHECKED;
  }
  GifCheck check = check_open_picture(walk);
  std::fclose(walk.file);
  problem = walk.problem;
  return check;
}

}  // namespace adapters
