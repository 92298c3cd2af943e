#pragma once
// Rows of report messages, keyed by a range of codes, and the lookup that walks them.
#include <climits>
#include <initializer_list>
#include <span>
#include <string>

// Bounds below and above every code: a row from LOWEST_CODE to -1 and one from 1 to
// HIGHEST_CODE together take any code other than 0.
constexpr int LOWEST_CODE = INT_MIN;
constexpr int HIGHEST_CODE = INT_MAX;
constexpr int MESSAGE_NEWLINES = 2;

struct MessageRow {
  int low;                          // first code of the row
  int high;                         // last code; the same as low for a single code
  const char* text;                 // colour codes as plain characters
  int newlines = MESSAGE_NEWLINES;  // newlines after the text
};

// The text followed by its newlines.
std::string message(const std::string& text, int newlines = MESSAGE_NEWLINES);
// Every row whose range holds the code (signed comparisons), in the order of the rows.
std::string matching_messages(std::span<const MessageRow> rows, int code);
// The pattern with each %s, %i or %li replaced by the next value in turn.
std::string fill_in(const char* pattern, std::initializer_list<std::string> values);
