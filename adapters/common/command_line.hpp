#pragma once
// The command tail as a DOS program sees it, and the command lines an adapter accepts.
#include <span>
#include <string>
#include <vector>

namespace adapters {

enum class Operation {
  TEST,           // test the archive in place
  EXTRACT,        // unpack it flat into a directory
  PACK,           // pack files into an archive
  COMMENT,        // set or clear the archive comment
  CHECK,          // check a disk image
};

// Placeholder words of a command form: any word, taken as the named part of the request.
constexpr const char* WORD_ARCHIVE = "<archive>";
constexpr const char* WORD_TARGET = "<target>";
constexpr const char* WORD_FILES = "<files>";
constexpr const char* WORD_COMMENT = "<comment>";
// A word "-z" followed by the comment file's name (ARJ's form).
constexpr const char* WORD_Z_COMMENT = "-z<comment>";
constexpr int MAX_FORM_WORDS = 5;

// One accepted command line: literal words (compared ignoring case) and placeholders.
struct CommandForm {
  Operation operation;
  const char* words[MAX_FORM_WORDS];
};

// What the command line asked for; the paths are DOS paths as given.
struct Request {
  Operation operation = Operation::TEST;
  std::string archive;
  std::string target;
  std::string files;
  std::string comment;
};

// The arguments joined with blanks into the command tail, split again into its words.
std::vector<std::string> tail_words(int argc, char** argv);
// Fills the request from the first form the words match; false when none does.
bool match_command(std::span<const CommandForm> forms, const std::vector<std::string>& words,
                   Request& request);
// True when the words are equal ignoring ASCII case.
bool same_word(const std::string& a, const std::string& b);

}  // namespace adapters
