#include "velsetup/field_editors.hpp"

#include "common/config_tokens.hpp"
#include "platform/ascii_case.hpp"
#include "platform/keyboard.hpp"
#include "platform/screen.hpp"
#include "velsetup/key_fold.hpp"
#include "velsetup/setup_screen.hpp"

namespace {

constexpr int EXTENDED_ALTERNATIVE = 224;  // the grey keys' prefix on enhanced keyboards

// A text field on the screen; cells count from 1.
struct Field {
  int row;
  int col;
  int width;
};

void paint_cell(const Field& field, int cell, uint8_t ch, uint8_t attr) {
  show_attr_text(field.row, field.col + cell - 1, attr, std::string(1, static_cast<char>(ch)));
}

void paint_text(const Field& field, const std::string& text) {
  show_attr_text(field.row, field.col, ATTR_VALUE, text);
}

void paint_fill_after(const Field& field, const std::string& text) {
  paint_cell(field, static_cast<int>(text.size()) + 1, FIELD_FILL, ATTR_EMPTY_FIELD);
}

// The editor's state for one edit: the cursor cell p and the text with its limit.
struct Edit {
  Field field;
  std::string& text;
  int limit;
  int p;
  bool cut = false;  // a typed character found the field full
  int n() const { return static_cast<int>(text.size()); }
};

void insert_char(Edit& edit, char ch) {
  // The last cell of the field never takes a character, so typing at the end stops one short.
  if (edit.p == edit.field.width || edit.n() >= edit.limit) {
    edit.cut = true;
    return;
  }
  bool at_end = edit.p == edit.n() + 1;
  edit.text.insert(static_cast<size_t>(edit.p - 1), 1, ch);
  if (at_end) {
    paint_cell(edit.field, edit.p, static_cast<uint8_t>(ch), ATTR_VALUE);
  } else {
    paint_text(edit.field, edit.text);
  }
  ++edit.p;
}

void backspace(Edit& edit) {
  if (edit.n() == 0 || edit.p == 1) return;
  bool at_end = edit.p == edit.n() + 1;
  edit.text.erase(static_cast<size_t>(edit.p - 2), 1);
  --edit.p;
  if (!at_end) paint_text(edit.field, edit.text);
  paint_fill_after(edit.field, edit.text);
}

void delete_char(Edit& edit) {
  if (edit.n() == 0 || edit.p > edit.n()) return;
  edit.text.erase(static_cast<size_t>(edit.p - 1), 1);
  paint_text(edit.field, edit.text);
  paint_fill_after(edit.field, edit.text);
}

// Every key but these is ignored, Esc included.
void apply_key(Edit& edit, int key, bool extended) {
  if (!extended && key >= 32 && key <= 122) {
    insert_char(edit, static_cast<char>(key));
  } else if (extended && key == SCAN_LEFT) {
    if (edit.p > 1) --edit.p;
  } else if (extended && key == SCAN_RIGHT) {
    if (edit.p <= edit.n()) ++edit.p;
  } else if (!extended && key == KEY_BACKSPACE) {
    backspace(edit);
  } else if (extended && key == SCAN_DELETE) {
    delete_char(edit);
  }
}

bool is_blank_line(const std::string& line) {
  return line.find_first_not_of(" \t\v\f") == std::string::npos;
}

// Leading blanks and tabs, a sign, then decimal digits; the low 16 bits are kept.
int16_t decimal_prefix(const std::string& text) {
  size_t p = text.find_first_not_of(" \t");
  if (p == std::string::npos) return 0;
  bool negative = text[p] == '-';
  if (text[p] == '-' || text[p] == '+') ++p;
  uint16_t value = 0;
  for (; p < text.size() && text[p] >= '0' && text[p] <= '9'; ++p)
    value = static_cast<uint16_t>(value * 10 + (text[p] - '0'));
  return static_cast<int16_t>(negative ? static_cast<uint16_t>(0 - value) : value);
}

}  // namespace

bool edit_text(int row, int col, int width, std::string& text, int limit, LetterCase letters) {
  Edit edit{{row, col, width}, text, limit, 0};
  for (int cell = 1; cell <= width; ++cell)
    paint_cell(edit.field, cell, FIELD_FILL, ATTR_EMPTY_FIELD);
  paint_text(edit.field, text);
  // Number entry drops the rest of its line at once, so no typed input is left waiting here.
  edit.p = edit.n() + 1;
  for (;;) {
    screen_set_cursor(row, col + edit.p - 1);
    int key = keyboard_read_key();
    if (key == KEY_ENTER) break;
    if (letters == LETTERS_UPPER) key = fold_key(key);
    bool extended = key == KEY_EXTENDED || key == EXTENDED_ALTERNATIVE;
    if (extended) key = keyboard_read_key();
    apply_key(edit, key, extended);
  }
  for (int cell = 1; cell <= width; ++cell) paint_cell(edit.field, cell, ' ', ATTR_CLEARED);
  return edit.cut;
}

void normalise_path(std::string& text, PathMode mode) {
  if (upper_ascii(text) == "NONE") return;
  bool ends_in_backslash = !text.empty() && text.back() == '\\';
  bool ends_in_slash = !text.empty() && text.back() == '/';
  if (mode == PATH_ADD_BACKSLASH && !ends_in_backslash && !ends_in_slash) text += '\\';
  // A lone "/" is the root and keeps its slash.
  bool strips = ends_in_backslash || (ends_in_slash && text.size() > 1);
  if (mode == PATH_STRIP_BACKSLASH && strips) text.pop_back();
}

bool edit_text_item(const SetupItem& item, std::string& text) {
  bool cut = edit_text(item.row, item.col, item.width, text, item.limit, item.letters);
  // A refused value is edited again as it was typed.
  if (!cut || item.cut_rule == CUT_SHOWN) normalise_path(text, item.mode);
  show_page_values(item.page);
  return cut;
}

void clear_answer_cell(int row, int col) {
  show_attr_text(row, col, ATTR_ANSWER, " ");
  screen_set_cursor(row, col);
}

void edit_choice(int page, char item, int row, int col) {
  const SetupItem* choice = find_setup_item(page, item);
  if (!choice || !choice->answers || !choice->text) return;
  for (;;) {
    clear_answer_cell(row, col);
    int key = fold_key(keyboard_read_key());
    for (const char* answer = choice->answers; *answer; ++answer) {
      if (key == *answer) {
        config.*choice->text = std::string(1, *answer);
        return;
      }
    }
  }
}

void edit_number(int row, int col, int blank_width, NumberConversion conversion, int32_t& value) {
  show_attr_text(row, col, ATTR_ANSWER, std::string(blank_width, ' '));
  std::string line;
  do {
    screen_set_cursor(row, col);
    line = keyboard_read_line(LINE_INPUT_MAX);
  } while (is_blank_line(line));
  // The rest of the line after the number is dropped with it.
  ConfigTokens scanner(line);
  if (conversion == CONVERSION_LI) {
    scanner.read_int32(value);
    return;
  }
  int16_t short_value = static_cast<int16_t>(value);
  scanner.read_int16(short_value);
  value = short_value;
}

void edit_gif_minimum(int row, int col, int width, int16_t& value) {
  std::string buffer = std::to_string(value);
  edit_text(row, col, width, buffer, width);
  show_attr_text(row, col, ATTR_VALUE, buffer);
  value = decimal_prefix(buffer);
}
