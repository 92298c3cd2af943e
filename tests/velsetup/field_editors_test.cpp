// The field editors of velsetup: the text editor's key rules and cells, the tidying of
// directory values, choices, number entry and the GIF minimums.
#include <filesystem>

#include "common/config.hpp"
#include "common/work_dir_place.hpp"
#include "platform/keyboard.hpp"
#include "tests/support/board_fixture.hpp"
#include "tests/support/test_support.hpp"
#include "tests/support/velsetup_fixture.hpp"
#include "velsetup/field_editors.hpp"
#include "velsetup/item_editing.hpp"
#include "velsetup/item_table.hpp"
#include "velsetup/page_images.hpp"

namespace fs = std::filesystem;

namespace {

using EditorsTest = SetupTest;

constexpr int ROW = 9;

// Edits text in a field at (ROW, 1) with the scripted keys; returns what is stored.
std::string edit(std::string text, int width, int limit) {
  edit_text(ROW, 1, width, text, limit);
  return text;
}

}  // namespace

TEST_F(EditorsTest, TypingAtTheEndStopsOneShortOfTheFieldAndInsideReachesTheLimit) {
  type(std::string(67, 'a'));
  enter();
  EXPECT_EQ(edit("", 67, 67), std::string(66, 'A'));

  type(std::string(67, 'b'));
  extended(SCAN_LEFT);
  type("cd");
  enter();
  EXPECT_EQ(edit("", 67, 67), std::string(65, 'B') + "C" + "B") << "one more inside, then no more";

  type(std::string(80, 'p'));
  extended(SCAN_LEFT);
  type("qq");
  enter();
  EXPECT_EQ(edit("", 80, 79).size(), 79u) << "scanner parameters keep 79";

  type(std::string(45, 'j'));
  extended(SCAN_LEFT);
  type("kk");
  enter();
  std::string name = edit("", 41, 39);
  EXPECT_EQ(name.size(), 39u) << "recipients keep 39 in a 41-cell field";
  EXPECT_EQ(name.back(), 'J');
}

TEST_F(EditorsTest, KeysThatChangeNothing) {
  struct Case {
    const char* what;
    std::vector<int> keys;
    std::string start;
    std::string stored;
  };
  const Case cases[] = {
      {"Backspace on the first cell",
       {0, SCAN_HOME, 0, SCAN_LEFT, 0, SCAN_LEFT, 0, SCAN_LEFT, 8},
       "ABC",
       "ABC"},
      {"Delete after the last character", {0, SCAN_DELETE}, "ABC", "ABC"},
      {"Left on the first cell",
       {0, SCAN_LEFT, 0, SCAN_LEFT, 0, SCAN_LEFT, 0, SCAN_LEFT, 'x'},
       "ABC",
       "XABC"},
      {"Right past the end", {0, SCAN_RIGHT, 0, SCAN_RIGHT, 'x'}, "AB", "ABX"},
      {"Esc", {27, 27}, "ABC", "ABC"},
      {"keys above z and control keys", {'{', '|', '~', 127, 9, 1}, "ABC", "ABC"},
      {"Backspace in an empty field", {8, 0, SCAN_DELETE}, "", ""},
  };
  for (const Case& c : cases) {
    keyboard_script_keys(c.keys);
    enter();
    EXPECT_EQ(edit(c.start, 67, 67), c.stored) << c.what;
    EXPECT_EQ(keyboard_script_keys_left(), 0) << c.what;
  }
}

TEST_F(EditorsTest, EditingInsideTheText) {
  type("c:ut");  // at the end of "" -> "C:UT"
  extended(SCAN_LEFT, 2);
  type("\\");  // inserted: "C:\UT"
  extended(SCAN_RIGHT, 2);
  type("il");  // "C:\UTIL"
  extended(SCAN_LEFT, 4);
  extended(SCAN_DELETE);  // removes U: "C:\TIL"
  type("\b");             // removes \: "C:TIL"
  enter();
  EXPECT_EQ(edit("", 67, 67), "C:TIL");
  EXPECT_EQ(keyboard_script_keys_left(), 0);
}

TEST_F(EditorsTest, TextFieldCells) {
  // Backspace at the end, then Delete inside: "ABCD" becomes "AB".
  type("\b");
  extended(SCAN_LEFT);
  keyboard_script_keys({KEY_EXTENDED, SCAN_DELETE});
  std::string text = "ABCD";
  enter();
  edit_text(ROW, 5, 10, text, 10);
  EXPECT_EQ(text, "AB");
  EXPECT_EQ(cells(ROW, 5, 10), std::string(10, ' ')) << "Enter blanks the field";
  for (int col = 5; col <= 14; ++col) EXPECT_EQ(attr(ROW, col), 0x00) << col;

  // Stop before Enter: the script runs out while the field is still on the screen.
  type("xy");
  try {
    std::string open_text = "AB";
    edit_text(ROW, 5, 10, open_text, 10);
  } catch (const RunEnded&) {
  }
  EXPECT_EQ(cells(ROW, 5, 10), "ABXY" + std::string(6, '\xB0'));
  EXPECT_EQ(attr(ROW, 5), 0x09);
  EXPECT_EQ(attr(ROW, 8), 0x09);
  EXPECT_EQ(attr(ROW, 9), 0x70);
  EXPECT_EQ(attr(ROW, 14), 0x70);
  EXPECT_EQ(attr(ROW, 15), 0x07) << "nothing beyond the field";
  expect_cursor(ROW, 9);

  // Backspace at the end and Delete inside repaint the freed cell with the fill.
  type("\b");
  extended(SCAN_LEFT, 2);
  extended(SCAN_DELETE);
  try {
    std::string open_text = "ABCD";
    edit_text(ROW, 5, 10, open_text, 10);
  } catch (const RunEnded&) {
  }
  EXPECT_EQ(cells(ROW, 5, 10), "AC" + std::string(8, '\xB0'));
  EXPECT_EQ(attr(ROW, 7), 0x70);
  EXPECT_EQ(attr(ROW, 8), 0x70);
  expect_cursor(ROW, 6);
}

TEST_F(EditorsTest, NormalisePath) {
  struct Case {
    const char* text;
    PathMode mode;
    const char* result;
  };
  const Case cases[] = {
      {"C:\\ARJ", PATH_ADD_BACKSLASH, "C:\\ARJ\\"},
      {"C:\\ARJ\\", PATH_ADD_BACKSLASH, "C:\\ARJ\\"},
      {"", PATH_ADD_BACKSLASH, "\\"},
      {"NONE", PATH_ADD_BACKSLASH, "NONE"},
      {"none", PATH_ADD_BACKSLASH, "none"},
      {"/srv/bbs/tools/", PATH_ADD_BACKSLASH, "/srv/bbs/tools/"},
      {"/srv/bbs/tools", PATH_ADD_BACKSLASH, "/srv/bbs/tools\\"},
      {"/tmp/Work/", PATH_STRIP_BACKSLASH, "/tmp/Work"},
      {"/", PATH_STRIP_BACKSLASH, "/"},
      {"/x/", PATH_AS_TYPED, "/x/"},
      {"C:\\TEMP\\", PATH_STRIP_BACKSLASH, "C:\\TEMP"},
      {"C:\\TEMP\\\\", PATH_STRIP_BACKSLASH, "C:\\TEMP\\"},
      {"", PATH_STRIP_BACKSLASH, ""},
      {"NONE", PATH_STRIP_BACKSLASH, "NONE"},
      {"C:\\X\\", PATH_AS_TYPED, "C:\\X\\"},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    normalise_path(text, c.mode);
    EXPECT_EQ(text, c.result) << c.text << " " << c.mode;
  }
}

// Paths keep the case they were typed in (DOS paths are matched ignoring case); the mail
// recipients, which are compared with the board's upper-case user names, are stored in
// capitals.
TEST_F(EditorsTest, TextItemsKeepTheirCaseButRecipientsAreCapitalsAndPathsAreTidied) {
  struct Case {
    int page;
    char key;
    std::string typed;
    std::string Config::*field;
    const char* stored;
  };
  const Case cases[] = {
      {1, '2', "c:\\arj", &Config::arj_path, "c:\\arj\\"},
      {1, '1', "c:\\temp\\", &Config::work_dir, "c:\\temp"},
      {1, '1', "/tmp/Bbs/Work/", &Config::work_dir, "/tmp/Bbs/Work"},
      {1, '2', "/usr/lib/velmoro/", &Config::arj_path, "/usr/lib/velmoro/"},
      {1, '2', "none", &Config::arj_path, "none"},
      {1, '1', "none", &Config::work_dir, "none"},
      {1, '2', "", &Config::arj_path, "\\"},
      {1, '1', "", &Config::work_dir, ""},
      {2, '6', "/srv/Hold/", &Config::failed_dir, "/srv/Hold"},
      {2, '1', "/usr/lib/velmoro/scan.exe", &Config::scanner_path, "/usr/lib/velmoro/scan.exe"},
      {2, '2', "/Quiet %s", &Config::scanner_params, "/Quiet %s"},
      {3, '6', "Ad/Board.txt", &Config::added_file, "Ad/Board.txt"},
      {4, '3', "/srv/bbs/", &Config::uplist_path, "/srv/bbs/"},
      {4, '5', "joe_smith", &Config::mail_to_1, "JOE_SMITH"},
      {4, '6', "Ann_Lee", &Config::mail_to_2, "ANN_LEE"},
  };
  for (const Case& c : cases) {
    set_velsetup_defaults(config);
    config.mail_reports = "Y";
    show_page(c.page);
    retype((config.*c.field).size(), c.typed);
    edit_setup_item(*find_setup_item(c.page, c.key));
    EXPECT_EQ(config.*c.field, c.stored) << c.typed;
    // The item repaints the page's values: the new value is shown.
    const SetupItem* item = find_setup_item(c.page, c.key);
    EXPECT_EQ(cells(item->row, item->col, static_cast<int>(std::string(c.stored).size())),
              c.stored);
    EXPECT_EQ(row(REFUSAL_ROW), "") << c.typed;
  }
}

// Typing on in a full field: a path would name another file once cut, so it is refused
// and edited again; the advert file takes all 13 characters the file keeps; a text that is
// no file name is kept as far as it fits and the operator is told.
TEST_F(EditorsTest, ATextTypedPastItsFieldIsShownAsCut) {
  const std::string refusal =
      "Too long for this field: cut, it would name another file. Type a shorter one.";
  const std::string notice = "Too long for this field: the rest was not taken.";
  const std::string long_path = "/srv/bbs/" + std::string(60, 'd') + "/tools/";

  set_velsetup_defaults(config);
  show_page(1);
  retype(config.arj_path.size(), long_path);
  bool ended = false;
  try {
    edit_setup_item(*find_setup_item(1, '2'));
  } catch (const RunEnded&) {
    ended = true;  // the refused cell waited for more keys
  }
  EXPECT_TRUE(ended);
  EXPECT_EQ(row(REFUSAL_ROW), refusal);

  // The refused value is edited again: shortened, it is kept and the reason goes.
  set_velsetup_defaults(config);
  show_page(1);
  retype(config.arj_path.size(), long_path);
  retype(66, "/srv/bbs/tools/");
  edit_setup_item(*find_setup_item(1, '2'));
  EXPECT_EQ(config.arj_path, "/srv/bbs/tools/");
  EXPECT_EQ(row(REFUSAL_ROW), "");

  struct Case {
    int page;
    char key;
    std::string typed;
    std::string Config::*field;
    std::string stored;
    bool refused;
  };
  const Case cases[] = {
      {3, '6', "ADVERT12.TXT", &Config::added_file, "ADVERT12.TXT", false},
      {3, '6', "/bbs/adv.txt", &Config::added_file, "/bbs/adv.txt", false},
      {3, '6', "/bbs/advert.txt", &Config::added_file, "", true},
      {1, '1', std::string(67, 'w'), &Config::work_dir, "", true},
      {2, '1', std::string(74, 's'), &Config::scanner_path, "", true},
      {2, '2', std::string(85, 'p'), &Config::scanner_params, std::string(79, 'p'), false},
      {4, '5', std::string(45, 'j'), &Config::mail_to_1, std::string(39, 'J'), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    set_velsetup_defaults(config);
    show_page(c.page);
    std::string before = config.*c.field;
    retype(before.size(), c.typed);
    ended = false;
    try {
      edit_setup_item(*find_setup_item(c.page, c.key));
    } catch (const RunEnded&) {
      ended = true;
    }
    EXPECT_EQ(ended, c.refused);
    if (!c.refused) {
      EXPECT_EQ(config.*c.field, c.stored);
    }
    bool cut = c.refused || c.stored.size() < c.typed.size();
    EXPECT_EQ(row(REFUSAL_ROW), c.refused ? refusal : (cut ? notice : ""));
  }
  // The notice goes with the next value that fits.
  set_velsetup_defaults(config);
  show_page(4);
  retype(config.mail_to_1.size(), std::string(45, 'j'));
  edit_setup_item(*find_setup_item(4, '5'));
  EXPECT_EQ(row(REFUSAL_ROW), notice);
  retype(39, "sysop");
  edit_setup_item(*find_setup_item(4, '5'));
  EXPECT_EQ(config.mail_to_1, "SYSOP");
  EXPECT_EQ(row(REFUSAL_ROW), "");
}

TEST_F(EditorsTest, ChoiceWaitsForAnAcceptedKey) {
  show_page(3);
  // I to Z, digits, Esc and an extended key are refused; a lower-case a is stored as A.
  type("IZ19");
  keyboard_script_keys({27, 0, SCAN_DELETE});
  type("a");
  edit_setup_item(*find_setup_item(3, '1'));
  EXPECT_EQ(config.conversion_letter, "A");
  EXPECT_EQ(keyboard_script_keys_left(), 0);
  EXPECT_EQ(cells(7, 75, 1), "A");
  EXPECT_EQ(attr(7, 75), 0x09);

  type("cb");
  edit_setup_item(*find_setup_item(3, '7'));
  EXPECT_EQ(config.failed_action, "B");

  type("xy");
  edit_setup_item(*find_setup_item(5, '2'));
  EXPECT_EQ(config.accept_giflite, "Y");

  // The answer cell is blanked in light grey and holds the cursor while it waits.
  show_page(4);
  show_page_values(4);
  type("q");
  try {
    edit_choice(4, '7', 17, 71);
  } catch (const RunEnded&) {
  }
  EXPECT_EQ(ch(17, 71), ' ');
  EXPECT_EQ(attr(17, 71), 0x07);
  expect_cursor(17, 71);
}

TEST_F(EditorsTest, NumberEntryReadsLikePercentI) {
  struct Case {
    std::vector<std::string> lines;
    int16_t stored;
  };
  const Case cases[] = {
      {{"010"}, 8}, {{"0x10"}, 16},     {{"abc"}, 5},      {{"", "  ", "12"}, 12},
      {{"-3"}, -3}, {{" 42 rest"}, 42}, {{"70000"}, 4464}, {{"0X1f"}, 31},
      {{"09"}, 0},  {{"+7"}, 7},        {{"-"}, 5},
  };
  for (const Case& c : cases) {
    config.date_test_count = 5;
    show_page(3);
    for (const std::string& text : c.lines) line(text);
    edit_setup_item(*find_setup_item(3, '4'));
    EXPECT_EQ(config.date_test_count, c.stored) << c.lines.back();
    EXPECT_EQ(keyboard_script_lines_left(), 0);
    EXPECT_EQ(cells(15, 75, static_cast<int>(std::to_string(c.stored).size())),
              std::to_string(c.stored));
  }
}

TEST_F(EditorsTest, YearIsReadInto32Bits) {
  show_page(3);
  line("100000");
  edit_setup_item(*find_setup_item(3, '5'));
  EXPECT_EQ(config.date_test_year, 100000);
  line("xyz");
  edit_setup_item(*find_setup_item(3, '5'));
  EXPECT_EQ(config.date_test_year, 100000);
  line("017");
  edit_setup_item(*find_setup_item(3, '5'));
  EXPECT_EQ(config.date_test_year, 15);
}

TEST_F(EditorsTest, NumberEntryBlanksItsCellsAndEchoesWhatIsTyped) {
  show_page(4);
  show_page_values(4);
  line("7");
  try {
    int32_t value = 1;
    edit_number(18, 41, 17, CONVERSION_I, value);
    EXPECT_EQ(value, 7);
    // A second entry with no line left shows the blanked cells.
    edit_number(19, 39, 17, CONVERSION_I, value);
  } catch (const RunEnded&) {
  }
  EXPECT_EQ(cells(18, 41, 1), "7") << "the typed line stays where it was typed";
  EXPECT_EQ(cells(19, 39, 17), std::string(17, ' '));
  for (int col = 39; col < 56; ++col) EXPECT_EQ(attr(19, col), 0x07) << col;
  expect_cursor(19, 39);
}

TEST_F(EditorsTest, GifMinimums) {
  struct Case {
    std::vector<int> keys;
    int16_t stored;
    const char* shown;
  };
  const Case cases[] = {
      {{8, 8, 8, '6', '4', 'x', 13}, 64, "64X"},
      {{8, 8, 8, 13}, 0, ""},
      // "7000" typed at the end (the fifth cell takes nothing), then a 0 inside: 70000.
      {{8, 8, 8, '7', '0', '0', '0', '0', 0, SCAN_LEFT, '0', 13}, 4464, "70000"},
      {{8, 8, 8, ' ', '1', '2', 13}, 12, " 12"},
      {{8, 8, 8, '-', '5', 13}, -5, "-5"},
      {{13}, 320, "320"},
  };
  for (const Case& c : cases) {
    config.gif_min_width = 320;
    show_page(5);
    keyboard_script_keys(c.keys);
    edit_gif_minimum(6, 54, 5, config.gif_min_width);
    EXPECT_EQ(config.gif_min_width, c.stored) << c.shown;
    std::string shown = c.shown;
    EXPECT_EQ(cells(6, 54, 5), shown + std::string(5 - shown.size(), ' ')) << c.shown;
    if (!shown.empty()) {
      EXPECT_EQ(attr(6, 54), 0x09);
    }
  }
}

TEST_F(EditorsTest, GifItemEditsTheThreeNumbersInARow) {
  show_page(5);
  retype(3, "640");
  retype(3, "480");
  retype(3, "16");
  edit_setup_item(*find_setup_item(5, '1'));
  EXPECT_EQ(config.gif_min_width, 640);
  EXPECT_EQ(config.gif_min_height, 480);
  EXPECT_EQ(config.gif_min_colors, 16);
  EXPECT_EQ(cells(6, 54, 15), "640  x480  x16 ");
}

// The work directory is emptied and removed by every run: an existing directory is refused
// where it is typed, and the cell is edited again; one velmoro made and marked is kept.
TEST_F(EditorsTest, AnExistingWorkDirectoryIsRefusedWhereItIsTyped) {
  write_file(dir_.at("NOTES/README.TXT"), "the operator's notes");
  fs::create_directories(dir_.at("EMPTY"));
  write_file(dir_.at("MARKED/LEFT.TXT"), "a killed run's leftover");
  ASSERT_TRUE(mark_work_dir(dir_.at("MARKED")));
  write_file(dir_.at("USERS.TXT"), "SYSOP|255|255\r\n");
  const struct {
    const char* typed;
    bool refused;
  } cases[] = {
      {".", true}, {"notes", true}, {"EMPTY", true}, {"USERS.TXT", true},
      {"MARKED", false}, {"NEWWORK", false}, {"NOTES\\NEW", false},
  };
  const std::string refusal = "That directory exists: name one that does not, which velmoro makes and removes.";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    set_velsetup_defaults(config);
    show_page(1);
    retype(config.work_dir.size(), c.typed);
    bool ended = false;
    try {
      edit_setup_item(*find_setup_item(1, '1'));
    } catch (const RunEnded&) {
      ended = true;  // the refused cell waited for more keys
    }
    EXPECT_EQ(ended, c.refused);
    EXPECT_EQ(row(REFUSAL_ROW), c.refused ? refusal : "");
    EXPECT_EQ(attr(REFUSAL_ROW, 1), 0x0C) << "light red";
  }
  EXPECT_EQ(read_file(dir_.at("NOTES/README.TXT")), "the operator's notes");

  set_velsetup_defaults(config);
  show_page(1);
  retype(config.work_dir.size(), "NOTES");
  retype(5, "NEWWORK");
  edit_setup_item(*find_setup_item(1, '1'));
  EXPECT_EQ(config.work_dir, "NEWWORK");
  EXPECT_EQ(row(REFUSAL_ROW), "") << "the reason goes once a value is kept";
  EXPECT_EQ(cells(7, 1, 7), "NEWWORK");
}
