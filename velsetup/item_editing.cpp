#include "velsetup/item_editing.hpp"

#include "platform/screen.hpp"
#include "velsetup/field_editors.hpp"
#include "velsetup/setup_screen.hpp"

namespace {

// Whether REFUSAL_ROW holds a reason, so that a row already blank is not painted again.
bool reason_shown = false;

// The reason a value was refused on REFUSAL_ROW, or the row blanked once one is kept.
void show_refusal(const char* refusal) {
  reason_shown = refusal != nullptr;
  show_attr_text(REFUSAL_ROW, 1, ATTR_LIGHT_RED, std::string(SCREEN_COLS, ' '));
  if (refusal) show_attr_text(REFUSAL_ROW, 1, ATTR_LIGHT_RED, refusal);
  screen_set_cursor(24, 1);  // where show_page_values leaves it
}

// Said when typing went on after the field was full.
const char* const CUT_PATH_REFUSAL =
    "Too long for this field: cut, it would name another file. Type a shorter one.";
const char* const CUT_TEXT_NOTICE = "Too long for this field: the rest was not taken.";

// Why the value cannot be kept, or nullptr; a cut text is kept and only noted.
const char* refusal_of(const SetupItem& item, bool cut) {
  if (cut && item.cut_rule == CUT_REFUSED) return CUT_PATH_REFUSAL;
  if (item.refusal) {
    if (const char* refusal = item.refusal(config.*item.text)) return refusal;
  }
  return nullptr;
}

// A refused value is edited again, as typed, until one is kept.
void edit_text_value(const SetupItem& item) {
  for (;;) {
    bool cut = edit_text_item(item, config.*item.text);
    const char* refusal = refusal_of(item, cut);
    const char* shown = refusal ? refusal : (cut ? CUT_TEXT_NOTICE : nullptr);
    if (shown || reason_shown || item.refusal) show_refusal(shown);
    if (!refusal) return;
  }
}

void edit_choice_value(const SetupItem& item) {
  edit_choice(item.page, item.key, item.row, item.col);
  show_page_values(item.page);
}

void edit_number_value(const SetupItem& item) {
  if (item.long_number) {
    edit_number(item.row, item.col, item.width, CONVERSION_LI, config.*item.long_number);
  } else {
    int32_t value = config.*item.number;
    edit_number(item.row, item.col, item.width, CONVERSION_I, value);
    config.*item.number = static_cast<int16_t>(value);
  }
  show_page_values(item.page);
}

void edit_gif_values(const SetupItem& item) {
  for (const GifMinimum& gif : gif_minimums())
    edit_gif_minimum(GIF_MINIMUM_ROW, gif.col, gif.width, config.*gif.value);
}

using ItemEditorRun = void (*)(const SetupItem&);

// Indexed by ItemEditor.
constexpr ItemEditorRun ITEM_EDITORS[] = {edit_text_value, edit_choice_value, edit_number_value,
                                          edit_gif_values};

}  // namespace

void edit_setup_item(const SetupItem& item) { ITEM_EDITORS[item.editor](item); }
