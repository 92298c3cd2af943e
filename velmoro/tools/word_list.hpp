#pragma once
// The operator's word lists (REJECT.DAT, COMPRESS.DAT, REMOVE.DAT): entries separated by
// blanks or line ends, compared in upper case, ended by END in any case or by the end of
// the file.
#include <cstddef>
#include <string>

struct DosFile;

struct WordList {
  DosFile* file = nullptr;  // open between open_word_list and close_word_list
  size_t max_length = 0;    // longest entry kept; a longer one is skipped whole
};

// Opens a list file in the current directory as text; false when it cannot be opened.
bool open_word_list(WordList& list, const std::string& file_name, size_t max_length);
// Reads the next entry upper-cased; false at END (any case) or at the end of the file.
// An entry longer than max_length is skipped whole: it is never cut, never split.
bool next_word(WordList& list, std::string& entry);
// Closes the file; harmless when it is not open.
void close_word_list(WordList& list);
// True when the entry occurs anywhere in the upper-case name (no wildcards).
bool word_matches(const std::string& entry, const std::string& upper_name);
