#pragma once
// VALIDATE's command line: the user's name, then "/A" with the BBS access level and "/F"
// with the files access level, either or both.
#include <string>
#include <vector>

namespace adapters {

struct AccessCommand {
  std::string name;        // the user's name, single blanks between its words
  bool set_bbs = false;    // "/A" was given
  int bbs_level = 0;
  bool set_files = false;  // "/F" was given
  int files_level = 0;
};

// Reads the command from the command tail's words: switches are taken from the end,
// each at most once, levels signed 16-bit decimal; the words before them are the name.
// False with a reason when the words are not that command.
bool parse_access_command(const std::vector<std::string>& words, AccessCommand& command, std::string& problem);
// Reads a level: an optional '-' and decimal digits within the signed 16-bit range.
bool parse_level(const std::string& text, int& level);

}  // namespace adapters
