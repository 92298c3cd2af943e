#pragma once
// What each page shows and edits: one row per item, with its place on the screen, its
// editor, its limits and what is done to it after editing.
#include <cstdint>
#include <string>
#include <vector>

#include "common/config.hpp"

enum ItemEditor { EDIT_TEXT_ITEM, EDIT_CHOICE_ITEM, EDIT_NUMBER_ITEM, EDIT_GIF_MINIMUMS };

// Page 4's items that are offered only while another answer allows them.
enum ItemCondition { ALWAYS, WHILE_MAIL_REPORTS, WHILE_ACCESS_LOWERED };

// How a directory value is tidied after editing.
enum PathMode { PATH_ADD_BACKSLASH = 1, PATH_STRIP_BACKSLASH = 2, PATH_AS_TYPED = 3 };

// Whether a text item's typed letters are kept as typed or stored in upper case. Paths keep
// theirs: DOS paths are matched against the host's names ignoring case. Names that are
// compared with upper-case lists (the mail recipients) are stored in upper case.
enum LetterCase { LETTERS_UPPER, LETTERS_AS_TYPED };

// What is done when typing went on after the field was full. A cut path would name
// another file, so it is refused and edited again; any other text is kept, cut, and the
// operator is told.
enum CutRule { CUT_REFUSED, CUT_SHOWN };

// Why a text item's new value cannot be kept, or nullptr when it can.
using ValueRefusal = const char* (*)(const std::string& value);

// The row under each page's last item where a refused or cut value's reason is shown.
constexpr int REFUSAL_ROW = 22;

// The C library conversion of a number entry: "%i" into 16 bits or "%li" into 32 bits.
enum NumberConversion { CONVERSION_I, CONVERSION_LI };

struct SetupItem {
  int page = 0;
  char key = 0;  // the key that picks the item on its page
  ItemEditor editor = EDIT_TEXT_ITEM;
  std::string Config::*text = nullptr;     // text and choice items
  int16_t Config::*number = nullptr;       // "%i" numbers
  int32_t Config::*long_number = nullptr;  // the "%li" number
  int row = 0;
  int col = 0;
  int width = 0;                  // cells of a text field, or cells blanked for a number
  int limit = 0;                  // characters a text accepts
  PathMode mode = PATH_AS_TYPED;  // text items
  LetterCase letters = LETTERS_AS_TYPED;  // text items
  CutRule cut_rule = CUT_REFUSED;         // text items
  const char* answers = nullptr;  // choice items: the letters accepted
  ItemCondition condition = ALWAYS;
  ValueRefusal refusal = nullptr;  // text items whose value must pass a check
};

// One of the three numbers of page 5 item 1, all on row 6.
struct GifMinimum {
  int16_t Config::*value;
  int col;
  int width;
};

constexpr int GIF_MINIMUM_ROW = 6;

// Every item, page by page in the order the guided pass offers them.
const std::vector<SetupItem>& setup_items();
const std::vector<GifMinimum>& gif_minimums();
// The item that the key (folded to upper case) picks on the page; nullptr for none.
const SetupItem* find_setup_item(int page, int key);
// False for page 4's conditional items while their condition does not hold.
bool item_available(const SetupItem& item);
// Paints every value of the page at its place in light blue, then puts the cursor on
// row 24, column 1. A page without items only moves the cursor.
void show_page_values(int page);
