// Runs of velsetup from start to end: the new installation with its guided pass, the
// paged editor and its exit page, and the failure screens; the file it writes, byte for
// byte, and what velmoro reads back from it.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "common/config.hpp"
#include "platform/keyboard.hpp"
#include "platform/screen.hpp"
#include "platform/text_file.hpp"
#include "tests/support/test_support.hpp"
#include "tests/support/velsetup_fixture.hpp"
#include "velmoro/driver/config_load.hpp"
#include "velmoro/state/run_state.hpp"

namespace fs = std::filesystem;

namespace {

class FlowTest : public SetupTest {
 public:
  // velmoro.cfg holding the values of a new installation, with changes.
  std::string existing_file(const std::function<void(Config&)>& change = nullptr) {
    Config settings;
    set_velsetup_defaults(settings);
    if (change) change(settings);
    std::string text = format_config_text(settings);
    std::string dos;
    for (char c : text) dos += c == '\n' ? std::string("\r\n") : std::string(1, c);
    write_file(cfg_path(), dos);
    return dos;
  }
  std::string page_indicator() const { return cells(1, 62, 11); }
  // The names in the board's directory, sorted.
  std::vector<std::string> dir_entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_.path())) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

// The keys of a whole new installation, every item answered.
void type_whole_installation(FlowTest& t, bool mail_and_access) {
  t.type("y");
  t.type(" ");
  // Page 1: the work directory loses its final backslash, the others gain one; every path
  // keeps the case it was typed in.
  t.retype(12, "c:\\vltmp\\");
  t.enter();
  t.retype(8, "d:\\lha");
  for (int i = 0; i < 5; ++i) t.enter();
  // Page 2.
  t.retype(16, "none");
  for (int i = 0; i < 4; ++i) t.enter();
  t.retype(18, "c:\\hold\\");
  // Page 3.
  t.type("xa");
  t.type("y");
  t.type("c");
  t.line("010");
  t.line("1990");
  t.retype(4, "ad.txt");
  t.type("b");
  t.type("n");
  // Page 4.
  for (int i = 0; i < 3; ++i) t.enter();
  if (mail_and_access) {
    t.type("y");
    t.retype(5, "joe_smith");
    t.enter();
    t.type("a");
    t.line("5");
    t.line("0x10");
  } else {
    t.type("n");
    t.type("d");
  }
  t.type("n");
  // Page 5.
  t.enter();
  t.retype(3, "480");
  t.enter();
  t.type("y");
}

const std::vector<std::string> WHOLE_INSTALLATION_FILE = {
    "c:\\vltmp",  "C:\\UTIL\\", "d:\\lha\\", "C:\\UTIL\\", "C:\\UTIL\\", "C:\\UTIL\\",
    "C:\\UTIL\\", "C:\\UTIL\\", "none",      "NONE",       "C:\\UTIL\\", "C:\\UTIL\\",
    "C:\\UTIL\\", "c:\\hold",   "A",         "Y",          "C",          "8",
    "1990",       "ad.txt",     "B",         "N",          "C:\\BBS\\",  "C:\\BBS\\",
    "C:\\BBS\\",  "Y",          "JOE_SMITH", "NONE",       "A",          "5",
    "16",         "N",          "320",       "480",        "256",        "Y",
};

}  // namespace

TEST_F(FlowTest, NewInstallationQuestion) {
  for (const char* answer : {"n", "N"}) {
    screen_reset();
    type(answer);
    EXPECT_EQ(run_setup(), 1) << answer;
    EXPECT_EQ(row(4), "VELMORO.CFG not found.");
    EXPECT_EQ(attr(4, 1), 0x0C);
    EXPECT_EQ(row(6), "Is this a new installation (Y/N)?");
    EXPECT_EQ(attr(6, 1), 0x0B);
    EXPECT_EQ(row(8), "Configuration aborted.");
    EXPECT_EQ(attr(8, 1), 0x0F);
    expect_cursor(10, 1);
    EXPECT_FALSE(host_exists(cfg_path())) << "a refused installation creates no file";
  }
  for (const char* answer : {"y", "Y"}) {
    screen_reset();
    type(answer);
    EXPECT_EQ(run_setup(), KEYBOARD_SCRIPT_ENDED_EXIT) << "waits on the introduction";
    EXPECT_EQ(row(10), "[Press any key to begin configuration]");
    for (int r = 4; r <= 8; ++r) EXPECT_EQ(attr(r, 1), 0x0A) << r;
    EXPECT_NE(row(4).find("cannot"), std::string::npos);
    expect_cursor(11, 1);
    EXPECT_FALSE(host_exists(cfg_path())) << "created only after the key";
  }
  // Every other key clears the answer cell and waits on it.
  screen_reset();
  type("x1 \x1b");
  extended(SCAN_PGDN);
  EXPECT_EQ(run_setup(), KEYBOARD_SCRIPT_ENDED_EXIT);
  expect_cursor(6, 35);
  EXPECT_EQ(ch(6, 35), ' ');
  EXPECT_EQ(attr(6, 35), 0x07);
  EXPECT_EQ(row(8), "");
}

TEST_F(FlowTest, WholeInstallationWritesTheFileByteForByte) {
  type_whole_installation(*this, true);
  EXPECT_EQ(run_setup(), 0);
  EXPECT_EQ(keyboard_script_keys_left(), 0);
  EXPECT_EQ(keyboard_script_lines_left(), 0);
  EXPECT_EQ(cfg_bytes(), dos_lines(WHOLE_INSTALLATION_FILE));
  EXPECT_EQ(row(4), "Configuration saved!  Run VELSETUP again to make any necessary changes.");
  EXPECT_EQ(attr(4, 1), 0x0A);
  EXPECT_EQ(row(1), "Velmoro 1.5 Configuration Utility");
  EXPECT_EQ(attr(2, 1), 0x0E);
  expect_cursor(6, 1);

  // velmoro reads back what was written.
  run_state = RunState{};
  DosFile* file = file_open("velmoro.cfg", "r+");
  ASSERT_NE(file, nullptr) << "velmoro opens it with r+";
  load_config(file);
  file_close(file);
  EXPECT_EQ(config.work_dir, "c:\\vltmp");
  EXPECT_EQ(config.lha_path, "d:\\lha\\");
  EXPECT_EQ(config.pkunzip_path, "C:\\UTIL\\");
  EXPECT_EQ(config.scanner_params, "NONE");
  EXPECT_EQ(config.failed_dir, "c:\\hold");
  EXPECT_EQ(config.conversion_letter, "a");
  EXPECT_EQ(config.date_test_count, 8);
  EXPECT_EQ(config.date_test_year, 1990);
  EXPECT_EQ(config.added_file, "ad.txt");
  EXPECT_EQ(config.mail_to_1, "JOE_SMITH");
  EXPECT_EQ(config.files_access_level, 5);
  EXPECT_EQ(config.bbs_access_level, 16);
  EXPECT_EQ(config.gif_min_height, 480);
  EXPECT_EQ(config.accept_giflite, "Y");
  EXPECT_EQ(run_state.scan_switch, SWITCH_OFF);
  EXPECT_EQ(run_state.conversion_switch, SWITCH_ON);
  EXPECT_EQ(run_state.move_failed_files, 1);
}

TEST_F(FlowTest, GuidedPassSkipsRecipientsAndLevelsWhenTheirAnswersSaySo) {
  type_whole_installation(*this, false);
  EXPECT_EQ(run_setup(), 0) << "no item took a key meant for another";
  EXPECT_EQ(keyboard_script_keys_left(), 0);
  EXPECT_EQ(keyboard_script_lines_left(), 0);
  std::vector<std::string> expected = WHOLE_INSTALLATION_FILE;
  expected[25] = "N";
  expected[26] = "SYSOP";
  expected[28] = "D";
  expected[29] = "1";
  expected[30] = "1";
  EXPECT_EQ(cfg_bytes(), dos_lines(expected));
}

TEST_F(FlowTest, FileThatCannotBeCreated) {
  fs::create_symlink(dir_.at("missing/velmoro.cfg"), cfg_path());
  type("y ");
  EXPECT_EQ(run_setup(), 1);
  EXPECT_EQ(row(4), "ERROR: Creation of VELMORO.CFG failed!");
  EXPECT_EQ(attr(4, 1), 0x8C);
  EXPECT_EQ(row(5), "Internal error!");
  EXPECT_EQ(attr(5, 1), 0x0F);
  expect_cursor(7, 1);
}

TEST_F(FlowTest, ReadOnlyFileGivesTheOpenError) {
  std::string before = existing_file();
  fs::permissions(cfg_path(), fs::perms::owner_read | fs::perms::group_read);
  EXPECT_EQ(run_setup(), 1);
  EXPECT_EQ(row(4), "ERROR: Could not find or open VELMORO.CFG!");
  EXPECT_EQ(attr(4, 1), 0x8C);
  EXPECT_EQ(attr(4, 42), 0x8C);
  EXPECT_EQ(row(5), "VELMORO.CFG must be in current directory!");
  EXPECT_EQ(attr(5, 1), 0x0F);
  EXPECT_EQ(row(1), "Velmoro 1.5 Configuration Utility");
  expect_cursor(7, 1);
  EXPECT_EQ(cfg_bytes(), before);
}

TEST_F(FlowTest, PagesTurnWithPgUpPgDnAndQI) {
  existing_file();
  struct Case {
    std::vector<int> keys;
    int page;
  };
  const Case cases[] = {
      {{}, 1},
      {{0, SCAN_PGUP}, 1},
      {{'q'}, 2},
      {{'Q', 'Q'}, 3},
      {{0, SCAN_PGDN, 0, SCAN_PGDN, 0, SCAN_PGDN, 0, SCAN_PGDN}, 5},
      {{0, SCAN_PGDN, 0, SCAN_PGDN, 0, SCAN_PGDN, 0, SCAN_PGDN, 0, SCAN_PGDN, 'q'}, 5},
      {{'q', 'q', 'q', 'q', 'i'}, 4},
      {{'q', 'I', 'i', 0, SCAN_PGUP}, 1},
      {{'q', 0, SCAN_UP, 0, SCAN_F1, '0', 'z'}, 2},
  };
  for (const Case& c : cases) {
    keyboard_script_keys(c.keys);
    EXPECT_EQ(run_setup(), KEYBOARD_SCRIPT_ENDED_EXIT);
    EXPECT_EQ(page_indicator(), "Page " + std::to_string(c.page) + " of 5") << c.keys.size();
  }
}

TEST_F(FlowTest, ConditionalItemsOfPage4DoNothingWhileSwitchedOff) {
  std::string before = existing_file([](Config& c) {
    c.mail_reports = "N";
    c.access_action = "D";
  });
  keyboard_script_keys({'q', 'q', 'q', '5', 'x', 13, '6', 'y', 13, '8', '9'});
  line("3");
  keyboard_script_keys({27, 'a'});
  EXPECT_EQ(run_setup(), 0);
  EXPECT_EQ(keyboard_script_lines_left(), 1) << "no number entry was opened";
  EXPECT_EQ(cfg_bytes(), before) << "saved, and nothing changed";

  // With the answers switched on, the same keys edit.
  existing_file([](Config& c) { c.mail_reports = "y"; });
  keyboard_use_script(true);
  keyboard_script_keys({'q', 'q', 'q', '5', 8, 8, 8, 8, 8, 'x', 13, '8'});
  line("3");
  keyboard_script_keys({27, 'a'});
  EXPECT_EQ(run_setup(), 0);
  EXPECT_EQ(config.mail_to_1, "X");
  EXPECT_EQ(config.files_access_level, 3);
}

TEST_F(FlowTest, ExitPageDiscardLeavesTheFileAsItWas) {
  std::string before = existing_file();
  keyboard_script_keys({'1', 8, 8, 'Z', 13, 27, 'x', '1', 0, SCAN_PGDN, 'b'});
  EXPECT_EQ(run_setup(), 0);
  EXPECT_EQ(config.work_dir, "C:\\012VLTMZ") << "edited in memory";
  EXPECT_EQ(cfg_bytes(), before);
  EXPECT_EQ(row(4), "Changes were not saved.");
  EXPECT_EQ(attr(4, 1), 0x0F);
  EXPECT_EQ(row(1), "Velmoro 1.5 Configuration Utility");
  expect_cursor(6, 1);
}

TEST_F(FlowTest, ExitPageOtherKeysAreEchoedAndErased) {
  existing_file();
  keyboard_script_keys({27, 'z'});
  EXPECT_EQ(run_setup(), KEYBOARD_SCRIPT_ENDED_EXIT);
  EXPECT_EQ(row(4), "Exitting...");
  EXPECT_EQ(row(6), "Would you like to A)SAVE changes, B)DISCARD changes, or C)CANCEL?");
  EXPECT_EQ(ch(6, 67), ' ');
  EXPECT_EQ(attr(6, 67), 0x07);
  expect_cursor(6, 67);
}

TEST_F(FlowTest, ExitPageCancelReturnsToThePageWithItsValues) {
  existing_file();
  keyboard_script_keys({'q', 'q', '4'});
  line("77");
  keyboard_script_keys({27, 'c'});
  EXPECT_EQ(run_setup(), KEYBOARD_SCRIPT_ENDED_EXIT);
  EXPECT_EQ(page_indicator(), "Page 3 of 5");
  EXPECT_EQ(cells(15, 75, 2), "77");
  EXPECT_EQ(attr(15, 75), 0x09);
  EXPECT_EQ(row(4), "Options Setup");

  // Then Esc and A saves the edit.
  keyboard_script_keys({'q', 'q', '4'});
  line("77");
  keyboard_script_keys({27, 'C', 27, 'A'});
  EXPECT_EQ(run_setup(), 0);
  EXPECT_EQ(row(4), "Configuration saved!");
  EXPECT_EQ(attr(4, 1), 0x0F);
  expect_cursor(6, 1);
  Config settings;
  set_velsetup_defaults(settings);
  settings.date_test_count = 77;
  std::string expected;
  for (char c : format_config_text(settings))
    expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(cfg_bytes(), expected);
}

TEST_F(FlowTest, SavingWritesExactlyTheNewBytesAndNeverTouchesTheOldFile) {
  std::string before = existing_file([](Config& c) {
    c.work_dir = "C:\\A\\VERY\\LONG\\NAME\\FOR\\THE\\WORK\\DIRECTORY";
    c.conversion_letter = "c";
  });
  before += "TAIL OF AN OLDER FILE\r\n";
  write_file(cfg_path(), before);
  // A second name for the old file: if saving wrote into it, this would show it.
  fs::create_hard_link(cfg_path(), dir_.at("old.cfg"));
  keyboard_script_keys({'1'});
  retype(45, "C:\\W");
  keyboard_script_keys({27, 'a'});
  EXPECT_EQ(run_setup(), 0);
  Config settings;
  set_velsetup_defaults(settings);
  settings.work_dir = "C:\\W";
  settings.conversion_letter = "c";
  std::string written;
  for (char c : format_config_text(settings))
    written += c == '\n' ? std::string("\r\n") : std::string(1, c);
  ASSERT_LT(written.size(), before.size());
  EXPECT_EQ(cfg_bytes(), written) << "shortened: nothing of the older file is left behind";
  EXPECT_EQ(read_file(dir_.at("old.cfg")), before) << "the old file was replaced, never written";
  EXPECT_EQ(row(4), "Configuration saved!");
  EXPECT_EQ(dir_entries(), (std::vector<std::string>{"old.cfg", "velmoro.cfg"})) << "no temporary file left";

  DosFile* file = file_open("velmoro.cfg", "r+");
  ASSERT_NE(file, nullptr);
  load_config(file);
  file_close(file);
  EXPECT_EQ(config.work_dir, "C:\\W");
  EXPECT_EQ(config.accept_giflite, "N");
}

TEST_F(FlowTest, SavingUnchangedValuesStillWrites) {
  std::string before = existing_file([](Config& c) { c.date_test_count = 8; });
  // 010 in the file is read as 8 and written back in decimal.
  std::string octal = before;
  octal.replace(octal.find("\r\n8\r\n"), 5, "\r\n010\r\n");
  write_file(cfg_path(), octal);
  keyboard_script_keys({27, 'a'});
  EXPECT_EQ(run_setup(), 0);
  ASSERT_EQ(octal.size(), before.size() + 2);
  EXPECT_EQ(cfg_bytes(), before) << "rewritten in decimal, two bytes shorter";
}

// A save that cannot be written whole (here the file size limit stops it half-way) leaves
// the old file as it was, the same file, and says so.
TEST_F(FlowTest, AFailedSaveLeavesTheOldFileWholeAndSaysSo) {
  std::string before = existing_file();
  struct stat old_info;
  ASSERT_EQ(stat(cfg_path().c_str(), &old_info), 0);
  keyboard_script_keys({'1'});
  retype(12, "c:\\elsewhere");
  keyboard_script_keys({27, 'a'});
  rlimit saved_limit;
  getrlimit(RLIMIT_FSIZE, &saved_limit);
  rlimit small_limit = {100, saved_limit.rlim_max};
  struct sigaction ignore = {}, saved_action;
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &saved_action);
  setrlimit(RLIMIT_FSIZE, &small_limit);
  int code = run_setup();
  setrlimit(RLIMIT_FSIZE, &saved_limit);
  sigaction(SIGXFSZ, &saved_action, nullptr);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(cfg_bytes(), before);
  struct stat new_info;
  ASSERT_EQ(stat(cfg_path().c_str(), &new_info), 0);
  EXPECT_EQ(new_info.st_ino, old_info.st_ino) << "the same file, not a copy";
  EXPECT_EQ(row(4), "ERROR: Saving of VELMORO.CFG failed!");
  EXPECT_EQ(attr(4, 1), 0x8C);
  EXPECT_EQ(row(5), "The file is as it was before.");
  EXPECT_EQ(dir_entries(), std::vector<std::string>{"velmoro.cfg"}) << "no temporary file left";
}

// A first installation stopped before its end (here the keys run out on page 1) leaves
// no file at all, so that the next run asks again instead of reading an empty file.
TEST_F(FlowTest, AnInstallationLeftHalfWayLeavesNoFile) {
  type("y");
  type(" ");
  retype(12, "c:\\vltmp");
  EXPECT_EQ(run_setup(), KEYBOARD_SCRIPT_ENDED_EXIT);
  EXPECT_FALSE(host_exists(cfg_path()));
  EXPECT_EQ(dir_entries(), std::vector<std::string>{});
}
