#include "velsetup/startup.hpp"

#include "common/config.hpp"
#include "platform/file_ops.hpp"
#include "platform/keyboard.hpp"
#include "platform/screen.hpp"
#include "platform/text_file.hpp"
#include "velsetup/config_file.hpp"
#include "velsetup/field_editors.hpp"
#include "velsetup/guided_pass.hpp"
#include "velsetup/key_fold.hpp"
#include "velsetup/page_editor.hpp"
#include "velsetup/setup_screen.hpp"

namespace {

constexpr int EXIT_DONE = 0;
constexpr int EXIT_FAILED = 1;
constexpr int QUESTION_ROW = 6;
constexpr int QUESTION_COL = 35;

constexpr MessageLine INTRODUCTION[] = {
    {4, ATTR_LIGHT_GREEN,
     "This is the first configuration of Velmoro. Once it has begun, it cannot"},
    {5, ATTR_LIGHT_GREEN, "be left until every page has been completed."},
    {6, ATTR_LIGHT_GREEN, "After this first configuration, VELSETUP can be run again to make any"},
    {7, ATTR_LIGHT_GREEN,
     "necessary changes, so anything typed wrongly now can be corrected later."},
    {8, ATTR_LIGHT_GREEN, "Every item of every page is offered once, page by page."},
    {10, ATTR_WHITE, "[Press any key to begin configuration]"},
};

void show_open_error() {
  show_message_screen({{4, ATTR_ERROR, "ERROR: Could not find or open VELMORO.CFG!"},
                       {5, ATTR_WHITE, "VELMORO.CFG must be in current directory!"}},
                      7);
}

void show_creation_error() {
  show_message_screen({{4, ATTR_ERROR, "ERROR: Creation of VELMORO.CFG failed!"},
                       {5, ATTR_WHITE, "Internal error!"}},
                      7);
}

// velmoro.cfg is opened for writing only to be sure it can be rewritten; it is read and
// closed at once, and saving replaces it whole.
int edit_existing_file() {
  DosFile* file = file_open(SETUP_CONFIG_NAME, "r+");
  if (!file) {
    show_open_error();
    return EXIT_FAILED;
  }
  read_config(file, READ_FOR_VELSETUP, config);
  file_close(file);
  run_page_editor();
  return EXIT_DONE;
}

// True for Y; every key but Y and N clears the answer cell and waits again.
bool confirm_new_installation() {
  show_message_screen({{4, ATTR_LIGHT_RED, "VELMORO.CFG not found."},
                       {QUESTION_ROW, ATTR_LIGHT_CYAN, "Is this a new installation (Y/N)? "}},
                      QUESTION_ROW);
  screen_set_cursor(QUESTION_ROW, QUESTION_COL);
  for (;;) {
    int key = fold_key(keyboard_read_key());
    if (key == 'Y' || key == 'N') return key == 'Y';
    clear_answer_cell(QUESTION_ROW, QUESTION_COL);
  }
}

void show_introduction() {
  clear_setup_screen();
  show_setup_header();
  for (const MessageLine& line : INTRODUCTION) show_attr_text(line.row, 1, line.attr, line.text);
  screen_set_cursor(11, 1);
  // An extended key is one key: its scan code must not reach the first field.
  if (keyboard_read_key() == KEY_EXTENDED) keyboard_read_key();
}

int install_new_file() {
  if (!confirm_new_installation()) {
    show_attr_text(8, 1, ATTR_WHITE, "Configuration aborted.");
    screen_set_cursor(10, 1);
    return EXIT_FAILED;
  }
  show_introduction();
  // Nothing is created before the pass is done: an installation left half-way leaves no
  // file, not an empty one.
  if (!config_file_writable()) {
    show_creation_error();
    return EXIT_FAILED;
  }
  if (!run_guided_pass()) return EXIT_FAILED;
  show_message_screen({{4, ATTR_LIGHT_GREEN,
                        "Configuration saved!  Run VELSETUP again to make any necessary changes."}},
                      6);
  return EXIT_DONE;
}

}  // namespace

int velsetup_main() {
  set_velsetup_defaults(config);
  return path_exists(SETUP_CONFIG_NAME) ? edit_existing_file() : install_new_file();
}
