// Runs of the real velmoro binary: exit codes and the files it leaves.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/config.hpp"
#include "tests/test_support.hpp"

namespace fs = std::filesystem;

namespace {

// A board whose uploads are only tested, by the fake tool standing in for PKUNZIP.
void make_board(const TempDir& dir) {
  Config c;
  set_velsetup_defaults(c);
  c.work_dir = dir.at("WORK");
  c.pkzip_path = dir.path() + "/tools/";
  c.failed_dir = dir.at("FAILED");
  c.scanner_path = "NONE";
  c.conversion_letter = "H";
  c.date_test_count = 0;
  c.mail_reports = "N";
  c.use_desc_sdi = "N";
  c.comment_mode = "C";
  std::string text = format_config_text(c);
  std::string dos;
  for (char ch : text) dos += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  write_file(dir.at("velmoro.cfg"), dos);
  write_file(dir.at("reject.dat"), "END\r\n");
  fs::create_directories(dir.at("UPLOADS"));
  install_fake_tool(dir.at("tools"), "pkunzip.exe");
}

}  // namespace

TEST(VelmoroBinary, ABadCommandLineExitsWithOne) {
  TempDir dir;
  make_board(dir);
  EXPECT_EQ(run_program(VELMORO_PATH, {}, dir.path()).code, 1);
  EXPECT_EQ(run_program(VELMORO_PATH, {"Q", "UPLOADS"}, dir.path()).code, 1);
  EXPECT_FALSE(host_exists(dir.at("velmoro.log")));
}

TEST(VelmoroBinary, AnEmptyUploadDirectoryExitsWithZeroAndLogsNothing) {
  TempDir dir;
  make_board(dir);
  EXPECT_EQ(run_program(VELMORO_PATH, {"N", dir.at("UPLOADS")}, dir.path()).code, 0);
  EXPECT_FALSE(host_exists(dir.at("velmoro.log")));
  EXPECT_FALSE(host_exists(dir.at("WORK")));
}

TEST(VelmoroBinary, FortyOneUploadsLeaveTheLastUntouched) {
  TempDir dir;
  make_board(dir);
  for (int i = 1; i <= 41; ++i) {
    write_file(dir.at("UPLOADS/U" + std::to_string(100 + i) + ".ZIP"), "data");
  }
  fs::last_write_time(dir.at("UPLOADS/U141.ZIP"), fs::file_time_type{});
  EXPECT_EQ(run_program(VELMORO_PATH, {"c", "UPLOADS", "JOHN_DOE"}, dir.path()).code, 0);
  EXPECT_EQ(read_file(dir.at("velmoro.log")).find("ERROR: More than 40 files!  Processing first 40.\r\n"),
            0u);
  EXPECT_EQ(read_file(dir.at("UPLOADS/U141.ZIP")), "data");
  EXPECT_EQ(fs::last_write_time(dir.at("UPLOADS/U141.ZIP")), fs::file_time_type{});
  EXPECT_FALSE(host_exists(dir.at("WORK")));
}

TEST(VelmoroBinary, PlainModePrintsTheBoxInUtf8) {
  TempDir dir;
  make_board(dir);
  write_file(dir.at("UPLOADS/GAME.ZIP"), "data");
  setenv("VELMORO_NO_PAUSE", "1", 1);  // nobody reads this screen: no closing waits
  ProgramRun run = run_program(VELMORO_PATH, {"N", "UPLOADS"}, dir.path());
  unsetenv("VELMORO_NO_PAUSE");
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out.substr(run.out.size() - 12), "............") << "the dots are still written";
  std::string top = "┌";
  for (int i = 0; i < 77; ++i) top += "─";
  top += "┐\r\n";
  EXPECT_EQ(run.out.find(top), 0u) << run.out;
  EXPECT_NE(run.out.find("\r\n│ Velmoro 1.5d"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Searchlight BBS's!         │\r\n└─"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("─┘\r\nFilename     Integrity"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\r\n\r\nPLEASE WAIT ... This may take a while.\r\n"), std::string::npos);
  for (char ch : run.out) {
    ASSERT_FALSE(ch == '\xDA' || ch == '\xC4' || ch == '\xB3') << "a raw CP437 box byte";
  }
}
