#include "velsetup/page_editor.hpp"

#include "platform/keyboard.hpp"
#include "platform/screen.hpp"
#include "velsetup/config_file.hpp"
#include "velsetup/item_editing.hpp"
#include "velsetup/item_table.hpp"
#include "velsetup/key_fold.hpp"
#include "velsetup/page_images.hpp"
#include "velsetup/page_texts.hpp"
#include "velsetup/setup_screen.hpp"

namespace {

constexpr int EXIT_ANSWER_ROW = 6;
constexpr int EXIT_ANSWER_COL = 67;

void show_editor_page(int page) {
  show_page(page);
  show_page_values(page);
}

// True when the editor ends (saved or discarded); false to go back to the page.
bool run_exit_page(int page) {
  show_page(PAGE_EXIT);
  for (;;) {
    screen_set_cursor(EXIT_ANSWER_ROW, EXIT_ANSWER_COL);
    int key = fold_key(keyboard_read_key_echo());
    if (key == 'A') {
      save_config();
      return true;
    }
    if (key == 'B') {
      show_message_screen({{4, ATTR_WHITE, "Changes were not saved."}}, 6);
      return true;
    }
    if (key == 'C') {
      show_editor_page(page);
      return false;
    }
    show_attr_text(EXIT_ANSWER_ROW, EXIT_ANSWER_COL, ATTR_ANSWER, " ");
  }
}

// A page's key: turns the page or edits an item; anything else does nothing.
void handle_page_key(int& page, int key) {
  if (key == SCAN_PGDN && page < PAGE_COUNT) {
    show_editor_page(++page);
  } else if (key == SCAN_PGUP && page > 1) {
    show_editor_page(--page);
  } else if (const SetupItem* item = find_setup_item(page, key); item && item_available(*item)) {
    edit_setup_item(*item);
  }
}

}  // namespace

void run_page_editor() {
  int page = 1;
  show_editor_page(page);
  for (;;) {
    int key = keyboard_read_key();
    if (key == KEY_ESC) {
      if (run_exit_page(page)) return;
      continue;
    }
    // An extended key's scan code counts like an ordinary code: PgDn is Q, PgUp is I.
    if (key == KEY_EXTENDED) key = keyboard_read_key();
    handle_page_key(page, fold_key(key));
  }
}
