#include "velmoro/driver/command_line.hpp"

#include <cctype>

#include "common/show_text.hpp"
#include "platform/screen.hpp"
#include "velmoro/state/run_state.hpp"
#include "velmoro/tools/error_exit.hpp"

namespace {

struct UsageLine {
  int row;
  int column;
  int color;
  const char* text;
};

const UsageLine USAGE_LINES[] = {
    {1, 1, COLOR_WHITE, "Velmoro 1.5d"},
    {4, 1, COLOR_LIGHT_BLUE, "Command line parameters are as follows:"},
    {5, 1, COLOR_WHITE, "VELMORO <N,M,C> <temp ul dir> <user name>"},
    {7, 1, COLOR_WHITE, "<N,M,C> is either N or M for NO ANSI or C for ANSI."},
    {8, 1, COLOR_WHITE, "<temp ul dir> is the path to the directory that files are initially"},
    {9, 5, COLOR_WHITE, "uploaded into.  *Ex.- C:\\UPLOADS.BBS"},
    {10, 1, COLOR_WHITE, "<user name> Pass the user name with an underscore as a separator."},
    {11, 5, COLOR_WHITE, "*Ex.- JOHN_DOE"},
};

bool valid_mode(const std::string& mode) {
  return mode.size() == 1 && std::string("CMNcmn").find(mode[0]) != std::string::npos;
}

}  // namespace

bool parse_command_line(int argc, char** argv, CommandLine& line) {
  if (argc != 3 && argc != 4) return false;
  std::string mode = argv[1];
  if (!valid_mode(mode)) return false;
  line.mode = static_cast<char>(std::toupper(static_cast<unsigned char>(mode[0])));
  line.upload_dir = argv[2];
  // The directory plus an 8.3 name must fit the 86-byte path buffers.
  if (line.upload_dir.size() > UPLOAD_DIR_ARG_MAX) return false;
  line.has_user_name = argc == 4;
  if (line.has_user_name) line.whole_user_name = argv[3];
  line.user_name = line.whole_user_name.substr(0, USER_NAME_MAX);
  return true;
}

std::string usage_text() {
  std::string text;
  int row = USAGE_LINES[0].row;
  for (const UsageLine& line : USAGE_LINES) {
    for (; row < line.row; ++row) text += "\n";
    text += std::string(static_cast<size_t>(line.column - 1), ' ') + line.text;
  }
  return text + "\n";
}

void show_usage_screen() {
  prepare_error_screen();
  for (const UsageLine& line : USAGE_LINES) {
    show_text(line.row, line.column, line.color, COLOR_BLACK, 0, line.text);
  }
  screen_set_cursor(13, 1);
}
