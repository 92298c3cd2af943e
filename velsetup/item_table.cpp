#include "velsetup/item_table.hpp"

#include "common/archive_kinds.hpp"
#include "common/work_dir_place.hpp"
#include "platform/ascii_case.hpp"
#include "platform/screen.hpp"
#include "velsetup/key_fold.hpp"
#include "velsetup/setup_screen.hpp"

namespace {

using C = Config;

constexpr int PATH_FIELD = 67;

SetupItem text_item(int page, char key, std::string C::*field, int row, int col, int width,
                    int limit, PathMode mode, ItemCondition condition = ALWAYS) {
  return {.page = page,
          .key = key,
          .editor = EDIT_TEXT_ITEM,
          .text = field,
          .row = row,
          .col = col,
          .width = width,
          .limit = limit,
          .mode = mode,
          .condition = condition};
}

// A text the operator reads or a name, not a file: stored in upper case, or cut and shown.
SetupItem word_item(int page, char key, std::string C::*field, int row, int col, int width,
                    int limit, LetterCase letters, ItemCondition condition = ALWAYS) {
  SetupItem item = text_item(page, key, field, row, col, width, limit, PATH_AS_TYPED, condition);
  item.letters = letters;
  item.cut_rule = CUT_SHOWN;
  return item;
}

SetupItem path_item(int page, char key, std::string C::*field, int row, PathMode mode) {
  return text_item(page, key, field, row, 1, PATH_FIELD, PATH_FIELD, mode);
}

// velmoro empties and removes its work directory after every run: an existing directory
// would lose its files, unless it is one velmoro made (a killed run's, or the value saved
// before).
const char* work_dir_refusal(const std::string& value) {
  WorkDirState state = work_dir_state(value);
  if (state == WorkDirState::ABSENT || state == WorkDirState::MARKED) return nullptr;
  return "That directory exists: name one that does not, which velmoro makes and removes.";
}

SetupItem work_dir_item() {
  SetupItem item = path_item(1, '1', &C::work_dir, 7, PATH_STRIP_BACKSLASH);
  item.refusal = work_dir_refusal;
  return item;
}

SetupItem choice_item(int page, char key, std::string C::*field, int row, int col,
                      const char* answers) {
  return {.page = page,
          .key = key,
          .editor = EDIT_CHOICE_ITEM,
          .text = field,
          .row = row,
          .col = col,
          .width = 1,
          .answers = answers};
}

SetupItem number_item(int page, char key, int16_t C::*field, int row, int col, int width,
                      ItemCondition condition = ALWAYS) {
  return {.page = page,
          .key = key,
          .editor = EDIT_NUMBER_ITEM,
          .number = field,
          .row = row,
          .col = col,
          .width = width,
          .condition = condition};
}

SetupItem long_number_item(int page, char key, int32_t C::*field, int row, int col, int width) {
  return {.page = page,
          .key = key,
          .editor = EDIT_NUMBER_ITEM,
          .long_number = field,
          .row = row,
          .col = col,
          .width = width};
}

// The first of the three numbers stands for the item; gif_minimums() has all three.
SetupItem gif_item(int page, char key) {
  return {.page = page,
          .key = key,
          .editor = EDIT_GIF_MINIMUMS,
          .row = GIF_MINIMUM_ROW,
          .col = 54,
          .width = 5,
          .limit = 5};
}

const std::vector<SetupItem> ITEMS = {
    work_dir_item(),
    path_item(1, '2', &C::arj_path, 9, PATH_ADD_BACKSLASH),
    path_item(1, '3', &C::lha_path, 11, PATH_ADD_BACKSLASH),
    path_item(1, '4', &C::pkzip_path, 13, PATH_ADD_BACKSLASH),
    path_item(1, '5', &C::pak_path, 15, PATH_ADD_BACKSLASH),
    path_item(1, '6', &C::zoo_path, 17, PATH_ADD_BACKSLASH),
    path_item(1, '7', &C::pkpak_path, 19, PATH_ADD_BACKSLASH),
    path_item(1, '8', &C::sqz_path, 21, PATH_ADD_BACKSLASH),
    text_item(2, '1', &C::scanner_path, 7, 1, 74, 74, PATH_AS_TYPED),
    word_item(2, '2', &C::scanner_params, 9, 1, 80, 79, LETTERS_AS_TYPED),
    path_item(2, '3', &C::giftest_path, 11, PATH_ADD_BACKSLASH),
    path_item(2, '4', &C::recom_path, 13, PATH_ADD_BACKSLASH),
    path_item(2, '5', &C::tdcheck_path, 15, PATH_ADD_BACKSLASH),
    path_item(2, '6', &C::failed_dir, 17, PATH_STRIP_BACKSLASH),
    choice_item(3, '1', &C::conversion_letter, 7, 75, conversion_letter_choices()),
    choice_item(3, '2', &C::zip_auth_verify, 9, 74, "YN"),
    choice_item(3, '3', &C::comment_mode, 12, 56, "ABC"),
    number_item(3, '4', &C::date_test_count, 15, 75, 5),
    long_number_item(3, '5', &C::date_test_year, 16, 45, 30),
    // The field's last cell never takes a character: 14 cells for the 13 the file keeps.
    text_item(3, '6', &C::added_file, 19, 34, ADDED_FILE_WIDTH, ADDED_FILE_WIDTH - 1,
              PATH_AS_TYPED),
    choice_item(3, '7', &C::failed_action, 21, 70, "AB"),
    choice_item(3, '8', &C::status_line, 23, 44, "YN"),
    path_item(4, '1', &C::validate_path, 7, PATH_ADD_BACKSLASH),
    path_item(4, '2', &C::slmail_path, 9, PATH_ADD_BACKSLASH),
    path_item(4, '3', &C::uplist_path, 11, PATH_ADD_BACKSLASH),
    choice_item(4, '4', &C::mail_reports, 12, 49, "YN"),
    word_item(4, '5', &C::mail_to_1, 14, 26, 41, 39, LETTERS_UPPER, WHILE_MAIL_REPORTS),
    word_item(4, '6', &C::mail_to_2, 15, 40, 41, 39, LETTERS_UPPER, WHILE_MAIL_REPORTS),
    choice_item(4, '7', &C::access_action, 17, 71, "ABCD"),
    number_item(4, '8', &C::files_access_level, 18, 41, 17, WHILE_ACCESS_LOWERED),
    number_item(4, '9', &C::bbs_access_level, 19, 39, 17, WHILE_ACCESS_LOWERED),
    choice_item(4, 'A', &C::use_desc_sdi, 20, 73, "YN"),
    gif_item(5, '1'),
    choice_item(5, '2', &C::accept_giflite, 7, 44, "YN"),
};

const std::vector<GifMinimum> GIF_MINIMUMS = {
    {&C::gif_min_width, 54, 5},
    {&C::gif_min_height, 60, 5},
    {&C::gif_min_colors, 66, 4},
};

void show_value(const SetupItem& item) {
  if (item.text) show_attr_text(item.row, item.col, ATTR_VALUE, config.*item.text);
  if (item.number)
    show_attr_text(item.row, item.col, ATTR_VALUE, std::to_string(config.*item.number));
  if (item.long_number)
    show_attr_text(item.row, item.col, ATTR_VALUE, std::to_string(config.*item.long_number));
  if (item.editor != EDIT_GIF_MINIMUMS) return;
  for (const GifMinimum& gif : GIF_MINIMUMS)
    show_attr_text(GIF_MINIMUM_ROW, gif.col, ATTR_VALUE, std::to_string(config.*gif.value));
}

}  // namespace

const std::vector<SetupItem>& setup_items() { return ITEMS; }

const std::vector<GifMinimum>& gif_minimums() { return GIF_MINIMUMS; }

const SetupItem* find_setup_item(int page, int key) {
  for (const SetupItem& item : ITEMS)
    if (item.page == page && item.key == fold_key(key)) return &item;
  return nullptr;
}

// Letter settings are compared ignoring case: a hand-edited file may hold "y".
bool item_available(const SetupItem& item) {
  if (item.condition == WHILE_MAIL_REPORTS) return upper_ascii(config.mail_reports) == "Y";
  if (item.condition == WHILE_ACCESS_LOWERED) return upper_ascii(config.access_action) != "D";
  return true;
}

void show_page_values(int page) {
  for (const SetupItem& item : ITEMS)
    if (item.page == page) show_value(item);
  screen_set_cursor(24, 1);
}
