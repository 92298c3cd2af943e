// Reading and writing velmoro.cfg, and what velmoro derives from it.
#include <gtest/gtest.h>

#include "common/config.hpp"
#include "platform/text_file.hpp"
#include "tests/support/test_support.hpp"
#include "velmoro/driver/config_load.hpp"
#include "velmoro/state/tool_availability.hpp"
#include "velmoro/state/run_state.hpp"

namespace {

// The lines of a file as its text-mode reading delivers them.
std::string cfg_text(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

std::vector<std::string> full_lines() {
  Config c;
  set_velsetup_defaults(c);
  std::vector<std::string> lines;
  std::string text = format_config_text(c);
  for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

Config read_as_velmoro(const std::string& text) {
  Config c;
  set_velmoro_defaults(c);
  parse_config_text(text, READ_FOR_VELMORO, c);
  return c;
}

// Loads a file through velmoro's own path: file, reader and derived switches.
void load_through_velmoro(const std::string& text) {
  TempDir dir;
  write_file(dir.at("velmoro.cfg"), text);
  DosFile* file = file_open(dir.at("velmoro.cfg"), "r+");
  ASSERT_NE(file, nullptr);
  run_state = RunState{};
  load_config(file);
  file_close(file);
}

}  // namespace

TEST(ConfigReader, AFileEndingAfterLineSeventeenKeepsTheDefaults) {
  std::vector<std::string> lines = full_lines();
  lines.resize(17);
  Config c = read_as_velmoro(cfg_text(lines));
  EXPECT_EQ(c.comment_mode, "B");
  EXPECT_EQ(c.date_test_count, 10);
  EXPECT_EQ(c.date_test_year, 1985);
  EXPECT_EQ(c.mail_to_1, "Sysop");
  EXPECT_EQ(c.gif_min_width, 0);
  EXPECT_EQ(c.gif_min_colors, 0);
}

TEST(ConfigReader, EmptyLinesBetweenValuesAreSkipped) {
  std::vector<std::string> lines = full_lines();
  lines.insert(lines.begin() + 1, "");
  lines.insert(lines.begin() + 20, "");
  lines.insert(lines.begin() + 20, "   ");
  Config c = read_as_velmoro(cfg_text(lines));
  EXPECT_EQ(c.work_dir, "C:\\012VLTMP\\");
  EXPECT_EQ(c.arj_path, "C:\\UTIL\\");
  EXPECT_EQ(c.added_file, "NONE");
  EXPECT_EQ(c.gif_min_width, 320);
  EXPECT_EQ(c.accept_giflite, "N");
}

TEST(ConfigReader, LineTenIsReadAsAWholeLineLosingItsLastCharacter) {
  std::vector<std::string> lines = full_lines();
  std::string params79 = "/A /B " + std::string(73, 'x');
  lines[9] = params79;
  Config c = read_as_velmoro(cfg_text(lines));
  EXPECT_EQ(c.scanner_params, params79.substr(0, 78));
  EXPECT_EQ(c.giftest_path, "C:\\UTIL\\") << "the lost character's line end is skipped";

  lines[9] = "/SUB /NOMEM";
  EXPECT_EQ(read_as_velmoro(cfg_text(lines)).scanner_params, "/SUB /NOMEM");
  lines[9] = params79 + "Z";  // 80 characters: the 80th is read as line 11
  EXPECT_EQ(read_as_velmoro(cfg_text(lines)).giftest_path, "Z");
}

TEST(ConfigReader, NumbersFollowTheCNotation) {
  struct Case {
    const char* text;
    int count;
  };
  const Case cases[] = {{"010", 8}, {"0x10", 16}, {"0X1f", 31}, {"-3", -3}, {"+7", 7},
                        {"40000", -25536}, {"5", 5}};
  for (const Case& k : cases) {
    std::vector<std::string> lines = full_lines();
    lines[17] = k.text;
    EXPECT_EQ(read_as_velmoro(cfg_text(lines)).date_test_count, k.count) << k.text;
  }
}

TEST(ConfigReader, NotANumberKeepsTheDefaultAndShiftsTheText) {
  std::vector<std::string> lines = full_lines();
  lines[17] = "abc";
  Config c = read_as_velmoro(cfg_text(lines));
  EXPECT_EQ(c.date_test_count, 10);
  EXPECT_EQ(c.date_test_year, 1985) << "abc is no number either";
  EXPECT_EQ(c.added_file, "abc");
}

TEST(ConfigReader, TheYearIsUnsignedForVelmoroAndThirtyTwoBitsForTheUtility) {
  struct Case {
    const char* text;
    int32_t velmoro;
    int32_t velsetup;
  };
  const Case cases[] = {{"1993", 1993, 1993}, {"70000", 4464, 70000}, {"-1", 65535, -1},
                        {"010", 10, 8}};
  for (const Case& k : cases) {
    std::vector<std::string> lines = full_lines();
    lines[18] = k.text;
    EXPECT_EQ(read_as_velmoro(cfg_text(lines)).date_test_year, k.velmoro) << k.text;
    Config c;
    parse_config_text(cfg_text(lines), READ_FOR_VELSETUP, c);
    EXPECT_EQ(c.date_test_year, k.velsetup) << k.text;
  }
}

TEST(ConfigReader, NothingAfterLineThirtySixIsRead) {
  std::vector<std::string> lines = full_lines();
  lines.push_back("EXTRA");
  lines.push_back("LINES");
  Config c = read_as_velmoro(cfg_text(lines));
  EXPECT_EQ(c.accept_giflite, "N");
  EXPECT_EQ(format_config_text(c), format_config_text(read_as_velmoro(cfg_text(full_lines()))));
}

TEST(ConfigReader, AWordLongerThanItsBufferIsCut) {
  std::vector<std::string> lines = full_lines();
  lines[14] = "CZ";   // conversion letter: one character kept
  lines[26] = std::string(50, 'S');  // recipient: 39 kept
  Config c = read_as_velmoro(cfg_text(lines));
  EXPECT_EQ(c.conversion_letter, "C");
  EXPECT_EQ(c.zip_auth_verify, "N") << "the rest of a cut word is not the next value";
  EXPECT_EQ(c.mail_to_1, std::string(39, 'S'));
  EXPECT_EQ(c.mail_to_2, "NONE");
}

TEST(ConfigReader, TheSecondZipAndPakDirectoriesCopyTheirLine) {
  std::vector<std::string> lines = full_lines();
  lines[3] = "D:\\PK\\";
  lines[6] = "E:\\PKPAK\\";
  Config c = read_as_velmoro(cfg_text(lines));
  EXPECT_EQ(c.pkunzip_path, "D:\\PK\\");
  EXPECT_EQ(c.pkunpak_path, "E:\\PKPAK\\");
}

TEST(ConfigWriter, RewritesFromTheStartWithoutShortening) {
  TempDir dir;
  std::string path = dir.at("velmoro.cfg");
  Config c;
  set_velsetup_defaults(c);
  c.scanner_params = std::string(70, 'p');
  DosFile* file = file_open(path, "wt");
  ASSERT_TRUE(write_config(file, c));
  file_close(file);
  std::string longer = read_file(path);
  EXPECT_EQ(longer.substr(0, 15), "C:\\012VLTMP\\\r\nC");
  c.scanner_params = "NONE";
  file = file_open(path, "r+");
  ASSERT_TRUE(write_config(file, c));
  file_close(file);
  std::string shorter = read_file(path);
  EXPECT_EQ(shorter.size(), longer.size()) << "the tail of the old contents stays";
  Config back;
  file = file_open(path, "r+");
  read_config(file, READ_FOR_VELSETUP, back);
  file_close(file);
  EXPECT_EQ(format_config_text(back), format_config_text(c));
}

TEST(ConfigLoad, DerivedSwitches) {
  struct Case {
    const char* scanner;
    const char* letter;
    const char* failed;
    int16_t scan, conversion, nav, move;
  };
  const Case cases[] = {
      {"C:\\UTIL\\SCAN.EXE", "C", "A", SWITCH_ON, SWITCH_ON, 0, 0},
      {"C:\\NONE\\SCAN.EXE", "h", "B", SWITCH_OFF, SWITCH_OFF, 0, 1},
      {"C:\\Xnonex\\SCAN.EXE", "H", "a", SWITCH_OFF, SWITCH_OFF, 0, 0},
      {"C:\\None\\SCAN.EXE", "C", "x", SWITCH_ON, SWITCH_ON, 0, 1},
      {"C:\\NAV\\NAV.EXE", "Z", "A", SWITCH_ON, SWITCH_ON, 1, 0},
      {"C:\\nav\\nav.exe", "C", "A", SWITCH_ON, SWITCH_ON, 1, 0},
      {"C:\\NAV\\Nav.exe", "C", "A", SWITCH_ON, SWITCH_ON, 0, 0},
  };
  for (const Case& k : cases) {
    std::vector<std::string> lines = full_lines();
    lines[8] = k.scanner;
    lines[14] = k.letter;
    lines[20] = k.failed;
    load_through_velmoro(cfg_text(lines));
    SCOPED_TRACE(k.scanner);
    EXPECT_EQ(run_state.scan_switch, k.scan);
    EXPECT_EQ(run_state.conversion_switch, k.conversion);
    EXPECT_EQ(run_state.nav_scanner, k.nav);
    EXPECT_EQ(run_state.move_failed_files, k.move);
  }
}

TEST(ConfigLoad, LetterFieldsAreLowerCasedAndToolNamesAppended) {
  std::vector<std::string> lines = full_lines();
  lines[14] = "A";
  lines[16] = "C";
  load_through_velmoro(cfg_text(lines));
  EXPECT_EQ(config.conversion_letter, "a");
  EXPECT_EQ(config.comment_mode, "c");
  EXPECT_EQ(config.mail_reports, "y");
  EXPECT_EQ(config.access_action, "c");
  EXPECT_EQ(config.use_desc_sdi, "y");
  EXPECT_EQ(config.status_line, "Y") << "only the five letters are lowered";
  build_tool_paths();
  EXPECT_EQ(config.arj_path, "C:\\UTIL\\arj.exe");
  EXPECT_EQ(config.pkunzip_path, "C:\\UTIL\\pkunzip.exe");
  EXPECT_EQ(config.pkunpak_path, "C:\\UTIL\\pkunpak.exe");
  EXPECT_EQ(config.uplist_path, "C:\\BBS\\uplist.bbs");
  EXPECT_EQ(config.scanner_path, "C:\\UTIL\\SCAN.EXE");
}

TEST(ConfigLoad, ConversionTargets) {
  const std::pair<const char*, int16_t> cases[] = {
      {"c", KIND_ZIP}, {"a", KIND_ARJ}, {"b", KIND_LZH}, {"d", KIND_PAK}, {"e", KIND_ZOO},
      {"f", KIND_ARC}, {"g", KIND_SQZ}, {"h", KIND_UNKNOWN}, {"z", 0}};
  for (const auto& [letter, kind] : cases) {
    run_state = RunState{};
    config.conversion_letter = letter;
    select_conversion_target();
    EXPECT_EQ(run_state.conversion_target, kind) << letter;
  }
  EXPECT_TRUE(tool_unavailable("NoNe\\"));
  EXPECT_FALSE(tool_unavailable("C:\\NONE\\"));
}
