#pragma once
// The editors that change one value on a page: a one-line text editor, the tidying of
// directory values, one-key choices and number entry.
#include <cstdint>
#include <string>

#include "velsetup/item_table.hpp"

constexpr uint8_t FIELD_FILL = 176;

// Edits the text in place in a field of width cells from (row, col), accepting at most
// limit characters; typed letters are stored in upper case unless letters says to keep
// them. Returns on Enter, which always keeps what is in the field; the field is then
// blanked in black. True when a character was typed that the full field did not take.
bool edit_text(int row, int col, int width, std::string& text, int limit,
               LetterCase letters = LETTERS_UPPER);
// Adds or strips the final backslash of a directory value. "NONE" in any case stays as it
// is, and a value ending in '/' (a host path) gets no backslash.
void normalise_path(std::string& text, PathMode mode);
// edit_text, then normalise_path, then the page's values painted again; true when the
// typed text was cut.
bool edit_text_item(const SetupItem& item, std::string& text);
// One blank in light grey at (row, col), with the cursor on it.
void clear_answer_cell(int row, int col);
// Waits at (row, col) for a key that the item accepts and stores it as the item's value.
void edit_choice(int page, char item, int row, int col);
// Blanks blank_width cells at (row, col) and reads a number typed there with echo, in the
// notation of "%i" (16 bits) or "%li" (32 bits); text that is no number leaves the value.
void edit_number(int row, int col, int blank_width, NumberConversion conversion, int32_t& value);
// Edits one GIF minimum as text in a field of width cells, shows it and stores the decimal
// number it begins with (16 bits kept; no digits give 0).
void edit_gif_minimum(int row, int col, int width, int16_t& value);
