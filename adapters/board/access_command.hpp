#pragma once
// VALIDATE's command line, in one of two forms. Typed: the user's name, then "/A" with the
// BBS access level and "/F" with the files access level, either or both. Switches only
// (what velmoro passes): "/A" and "/F" as above and "/U" with the whole name as one word,
// '_' for each blank, so that a name is never read as switches.
#include <string>
#include <vector>

namespace adapters {

struct AccessCommand {
  std::string name;        // the user's name, blanks between its words
  bool set_bbs = false;    // "/A" was given
  int bbs_level = 0;
  bool set_files = false;  // "/F" was given
  int files_level = 0;
};

// Reads the command from the command tail's words. When the first word starts with '/',
// every word is a switch and the name is "/U"'s; otherwise switches are taken from the end
// and the words before them are the name. Each switch at most once, levels signed 16-bit
// decimal. False with a reason when the words are not that command.
bool parse_access_command(const std::vector<std::string>& words, AccessCommand& command, std::string& problem);
// Reads a level: an optional '-' and decimal digits within the signed 16-bit range.
bool parse_level(const std::string& text, int& level);

}  // namespace adapters
