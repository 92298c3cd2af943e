// GIFTEST: checks a GIF picture, named by the one argument, from its header to its trailer;
// 0 sound, 10 sound with a remark (bytes after the trailer), 1 header invalid or image
// incomplete, 5 picture not found or a bad option, 255 anything else.
#include "adapters/adapter_mains.hpp"
#include <string>
#include <vector>

#include "adapters/common/command_line.hpp"
#include "adapters/common/dos_files.hpp"
#include "adapters/common/messages.hpp"
#include "adapters/common/settings.hpp"
#include "adapters/common/startup.hpp"
#include "adapters/gif/gif_check.hpp"

namespace adapters {
namespace {

constexpr int GIFTEST_BAD_OPTION = 5;
constexpr int GIFTEST_UNKNOWN_ERROR = 255;

struct CheckCode {
  GifCheck check;
  int code;
};

const CheckCode GIFTEST_CODES[] = {
    {GifCheck::SOUND, 0},   {GifCheck::SOUND_WITH_REMARK, 10}, {GifCheck::DAMAGED, 1},
    {GifCheck::MISSING, 5}, {GifCheck::UNCHECKED, 255},
};

int giftest_code(GifCheck check) {
  for (const CheckCode& row : GIFTEST_CODES) {
    if (row.check == check) return row.code;
  }
  return GIFTEST_UNKNOWN_ERROR;
}

}  // namespace
}  // namespace adapters

using namespace adapters;

int adapters::giftest_main(int argc, char** argv) {
  start_adapter("GIFTEST", argc, argv, "giftest.exe PICTURE\n");
  std::vector<std::string> words = tail_words(argc, argv);
  if (words.size() != 1) {
    note("one picture expected: GIFTEST picture.gif");
    return GIFTEST_BAD_OPTION;
  }
  std::string problem;
  GifCheck check = check_gif_picture(absolute_host_path(words[0]), adapter_settings.gif_max_pixels, problem);
  if (!problem.empty()) note(problem);
  return giftest_code(check);
}
