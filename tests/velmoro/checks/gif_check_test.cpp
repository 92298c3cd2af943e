// The GIF test: GIFTEST's statuses, the header measures, the operator's minimums, the
// GIFLITE marker, what is disposed of, the table cells in both modes and the error exits.
#include "velmoro/checks/gif_check.hpp"

#include <filesystem>

#include "common/config.hpp"
#include "platform/screen.hpp"
#include "tests/support/checks_fixture.hpp"
#include "tests/support/test_support.hpp"
#include "velmoro/state/run_state.hpp"

namespace fs = std::filesystem;

namespace {

// A picture of the given size: signature, logical screen width and height (little-endian),
// packed fields, then zeros.
std::string gif(int width, int height, int packed, size_t size = 800) {
  std::string bytes = "GIF89a";
  for (int value : {width, height}) {
    bytes += static_cast<char>(value & 0xFF);
    bytes += static_cast<char>((value >> 8) & 0xFF);
  }
  bytes += static_cast<char>(packed);
  bytes.resize(std::max(size, bytes.size()), '\0');
  return bytes.substr(0, size);
}

// The same with a text at an offset (the GIFLITE marker at 784 by default).
std::string marked(std::string bytes, const std::string& text = "GIFLITE", size_t at = 784) {
  if (bytes.size() < at + text.size()) bytes.resize(at + text.size(), '\0');
  return bytes.replace(at, text.size(), text);
}

const int COLORS_256 = 0xF7;  // global table flag and the other bits set: only bits 0-2 count
const int COLORS_16 = 0x03;

struct GifCase {
  const char* what;
  std::string picture;
  int min_width, min_height, min_colors;
  const char* accept_giflite;
  int giftest;
  int result;
  bool disposed;
  int gif_lite;
  const char* cell;  // the stage's own message at column 14, "" for none
};

const GifCase GIF_CASES[] = {
    {"too small", gif(320, 200, COLORS_256), 640, 480, 16, "Y", 0, 40, true, 0,
     "GIF RESOLUTION IS LESS THAN 640x480"},
    {"too low", gif(640, 479, COLORS_256), 640, 480, 16, "Y", 0, 40, true, 0,
     "GIF RESOLUTION IS LESS THAN 640x480"},
    {"at the minimums", gif(640, 480, COLORS_16), 640, 480, 16, "Y", 0, 0, false, 0, ""},
    {"too few colours, marker unread", marked(gif(640, 480, COLORS_16)), 640, 480, 256, "N", 0,
     50, true, 0, "GIF HAS LESS THAN 256 COLORS"},
    {"minimums of 0", gif(1, 1, 0), 0, 0, 0, "N", 0, 0, false, 0, ""},
    {"marker accepted", marked(gif(320, 200, COLORS_256)), 0, 0, 0, "Y", 0, 0, false, 1, ""},
    {"marker refused", marked(gif(320, 200, COLORS_256)), 0, 0, 0, "N", 0, 60, true, 1,
     "GIFLITE'D FILES ARE NOT BEING ACCEPTED"},
    {"marker refused in lower case", marked(gif(320, 200, COLORS_256)), 0, 0, 0, "n", 0, 60,
     true, 1, "GIFLITE'D FILES ARE NOT BEING ACCEPTED"},
    {"marker at the very end", marked(gif(320, 200, 7, 784)), 0, 0, 0, "N", 0, 60, true, 1,
     "GIFLITE'D FILES ARE NOT BEING ACCEPTED"},
    {"marker in lower case", marked(gif(320, 200, 7), "giflite"), 0, 0, 0, "N", 0, 0, false, 0,
     ""},
    {"marker one byte early", marked(gif(320, 200, 7), "GIFLITE", 783), 0, 0, 0, "N", 0, 0,
     false, 0, ""},
    {"marker cut by the end", gif(320, 200, 7, 790).replace(784, 6, "GIFLIT"), 0, 0, 0, "N", 0, 0,
     false, 0, ""},
    {"32768 wide", gif(32768, 200, 7), 0, 0, 0, "Y", 0, 40, true, 0,
     "GIF RESOLUTION IS LESS THAN 0x0"},
    {"65535 high", gif(320, 65535, 7), 0, 0, 0, "Y", 0, 40, true, 0,
     "GIF RESOLUTION IS LESS THAN 0x0"},
    {"32767 wide", gif(32767, 200, 7), 0, 0, 0, "Y", 0, 0, false, 0, ""},
    {"GIFTEST 10 passes", gif(320, 200, 7), 0, 0, 0, "Y", 10, 0, false, 0, ""},
    {"GIFTEST 1: not read", gif(320, 200, 7, 5), 0, 0, 0, "Y", 1, 1, true, 0, ""},
    {"GIFTEST 2", gif(320, 200, 7), 0, 0, 0, "Y", 2, 2, true, 0, ""},
    // GIFTEST could not judge these: held in the holding directory, as failures are here.
    {"GIFTEST 5 held", gif(320, 200, 7), 0, 0, 0, "Y", 5, 5, true, 0, ""},
    {"GIFTEST 255 held", gif(320, 200, 7), 0, 0, 0, "Y", 255, 255, true, 0, ""},
    {"tester not run (120) held", gif(320, 200, 7), 0, 0, 0, "Y", 120, 120, true, 0, ""},
    {"GIFTEST 5 but too small", gif(320, 200, 7), 640, 480, 0, "Y", 5, 40, true, 0,
     "GIF RESOLUTION IS LESS THAN 640x480"},
    // Shorter than the header: an invalid header, never read past the end.
    {"ten bytes", gif(320, 200, 7, 10), 0, 0, 0, "Y", 0, 1, true, 0, ""},
    {"empty", "", 0, 0, 0, "Y", 0, 1, true, 0, ""},
    {"ten bytes, GIFTEST 255", gif(320, 200, 7, 10), 0, 0, 0, "Y", 255, 1, true, 0, ""},
};

}  // namespace

class GifTest : public CheckTest {
 public:
  void SetUp() override {
    CheckTest::SetUp();
    install_fake_tool(board("tools"), "giftest.exe");
  }
  void use_minimums(int width, int height, int colors, const char* accept) {
    settings().gif_min_width = width;
    settings().gif_min_height = height;
    settings().gif_min_colors = colors;
    settings().accept_giflite = accept;
  }
  void script_giftest(int status) {
    fs::remove(board("codes"));
    fs::remove(board("count.giftest.exe"));
    script_fake_tool(dir_.path(), "giftest.exe", {std::to_string(status)});
  }
};

TEST_F(GifTest, StatusesMinimumsAndTheMarker) {
  settings().failed_action = "B";
  for (const GifCase& c : GIF_CASES) {
    screen_reset();
    run_state = RunState{};
    use_minimums(c.min_width, c.min_height, c.min_colors, c.accept_giflite);
    script_giftest(c.giftest);
    start();
    add_upload("PIC.GIF", c.picture);
    next_file("PIC.GIF");
    EXPECT_EQ(test_gif(upload("PIC.GIF"), "PIC.GIF"), c.result) << c.what;
    EXPECT_EQ(host_exists(board("FAILED/PIC.GIF")), c.disposed) << c.what;
    EXPECT_EQ(host_exists(upload("PIC.GIF")), !c.disposed) << c.what;
    EXPECT_EQ(run_state.gif_lite, c.gif_lite) << c.what;
    EXPECT_EQ(run_state.final_result, c.disposed ? RESULT_FAILED : 0) << c.what;
    int integrity = c.disposed ? RESULT_FAILED : c.result == 0 ? RESULT_OK : 0;
    EXPECT_EQ(run_state.integrity_result, integrity) << c.what;
    EXPECT_EQ(run_state.virus_result, c.disposed ? RESULT_SKIPPED : 0) << c.what;
    EXPECT_EQ(run_state.conversion_result, c.disposed ? RESULT_SKIPPED : 0) << c.what;
    if (*c.cell) {
      EXPECT_EQ(row(6).substr(13), std::string(c.cell) +
                                       std::string(54 - std::string(c.cell).size(), ' ') +
                                       "FAILED")
          << c.what;
      EXPECT_EQ(run_state.status_row, 7) << c.what;
    } else {
      EXPECT_EQ(row(6), "PIC.GIF") << c.what;
      EXPECT_EQ(run_state.status_row, 6) << c.what;
    }
    EXPECT_EQ(status_text(), "GIF testing done.") << c.what;
    fs::remove(board("FAILED/PIC.GIF"));
    fs::remove(upload("PIC.GIF"));
  }
}

// A picture GIFTEST could not judge is held even where failures are deleted: never passed,
// never deleted, and the report and log say it could not be tested.
TEST_F(GifTest, APictureThatCouldNotBeTestedIsHeldUnderEitherFailedAction) {
  settings().mail_reports = "Y";
  for (const char* action : {"A", "B"}) {
    for (int status : {5, 255, 120}) {
      SCOPED_TRACE(std::string(action) + " " + std::to_string(status));
      settings().failed_action = action;
      run_state = RunState{};
      script_giftest(status);
      start();
      fs::remove(board("velmoro.log"));
      fs::remove(board("velmoro.slm"));
      add_upload("PIC.GIF", gif(320, 200, 7));
      next_file("PIC.GIF");
      EXPECT_EQ(test_gif(upload("PIC.GIF"), "PIC.GIF"), status);
      EXPECT_FALSE(host_exists(upload("PIC.GIF")));
      EXPECT_EQ(read_file(board("FAILED/PIC.GIF")), gif(320, 200, 7));
      EXPECT_EQ(run_state.final_result, RESULT_FAILED);
      EXPECT_EQ(run_state.integrity_result, RESULT_FAILED);
      EXPECT_EQ(run_state.upload_moved, 1);
      EXPECT_NE(report().find(R"(\lrThe picture could not be tested; the file was not passed.\no)"),
                std::string::npos)
          << report();
      EXPECT_EQ(log_text(),
                "ERROR: PIC.GIF could not be tested on this system; the file was not passed.\r\n"
                "ERROR: PIC.GIF: giftest.exe wrote to standard error\r\n");
      fs::remove(board("FAILED/PIC.GIF"));
    }
  }
}

TEST_F(GifTest, TheHeaderMeasuresGoIntoTheReport) {
  settings().mail_reports = "Y";
  use_minimums(640, 480, 16, "Y");
  start();
  add_upload("SMALL.GIF", gif(320, 200, COLORS_256));
  next_file("SMALL.GIF");
  EXPECT_EQ(test_gif(upload("SMALL.GIF"), "SMALL.GIF"), GIF_TOO_SMALL);
  EXPECT_EQ(run_state.gif_signature, "GIF89a");
  EXPECT_EQ(run_state.gif_width, 320);
  EXPECT_EQ(run_state.gif_height, 200);
  EXPECT_EQ(run_state.gif_colors, 256);
  EXPECT_EQ(report(), report_line(R"(\lrGIF was below minimum resolution.\no)") +
                          "\\whFormat....: GIF89a\r\n\\whResolution: 320x200x256\r\n" +
                          report_line(R"(\whGIFLite'd.: No\no)"));

  fs::remove(board("velmoro.slm"));
  next_file("LITE.GIF");
  use_minimums(0, 0, 0, "Y");
  start();
  add_upload("LITE.GIF", marked(gif(32768, 480, COLORS_16)));
  EXPECT_EQ(test_gif(upload("LITE.GIF"), "LITE.GIF"), GIF_TOO_SMALL);
  EXPECT_EQ(run_state.gif_width, -32768);
  EXPECT_EQ(run_state.gif_colors, 16);
  EXPECT_NE(report().find("\\whResolution: -32768x480x16\r\n"), std::string::npos) << report();

  fs::remove(board("velmoro.slm"));
  next_file("LITE.GIF");
  add_upload("LITE.GIF", marked(gif(640, 480, 0)));
  EXPECT_EQ(test_gif(upload("LITE.GIF"), "LITE.GIF"), 0);
  EXPECT_EQ(run_state.gif_colors, 2);
  EXPECT_EQ(report(), report_line(R"(\whGIF passed all tests successfully.\no)") +
                          "\\whFormat....: GIF89a\r\n\\whResolution: 640x480x2\r\n" +
                          report_line(R"(\whGIFLite'd.: Yes\no)"));

  // A picture too short for its header has no measures to report.
  fs::remove(board("velmoro.slm"));
  next_file("CUT.GIF");
  add_upload("CUT.GIF", "GIF8");
  EXPECT_EQ(test_gif(upload("CUT.GIF"), "CUT.GIF"), 1);
  EXPECT_EQ(run_state.gif_signature, "");
  EXPECT_EQ(run_state.gif_width, 0);
  EXPECT_EQ(report(), report_line(R"(\lrGIF header was invalid or the image was incomplete.\no)"));
}

TEST_F(GifTest, GiftestRunsBetweenTwoScreenSwapsWithItsOutputRedirected) {
  start();
  add_upload("PIC.GIF", gif(320, 200, 7));
  EXPECT_EQ(test_gif(upload("PIC.GIF"), "PIC.GIF"), 0);
  EXPECT_EQ(fake_tool_calls(dir_.path()),
            (std::vector<std::string>{"velswap.exe",
                                      board("tools/giftest.exe") + "|" + upload("PIC.GIF"),
                                      "velswap.exe"}));
  EXPECT_EQ(read_file(board("junkout.txt")), "giftest.exe wrote to standard output\n");
  EXPECT_EQ(run_state.output_redirected, 0);
}

TEST_F(GifTest, TheColumnsAfterTheNameAreBlankedInBothModes) {
  for (char mode : {'C', 'N'}) {
    screen_reset();
    run_state = RunState{};
    use_minimums(640, 480, 0, "Y");
    start(mode);
    add_upload("PIC.GIF", gif(320, 200, 7));
    next_file("PIC.GIF");
    for (int column = 8; column <= 30; ++column) {
      screen_set_cursor(6, column);
      screen_write_cell('#', 0x4F);
    }
    EXPECT_EQ(test_gif(upload("PIC.GIF"), "PIC.GIF"), GIF_TOO_SMALL);
    EXPECT_EQ(attr(6, 8), 7) << mode;
    if (mode == 'C') {
      EXPECT_EQ(row(6), "PIC.GIF      GIF RESOLUTION IS LESS THAN 640x480" +
                            std::string(19, ' ') + "FAILED");
      EXPECT_EQ(attr(6, 14), 10);
      EXPECT_EQ(attr(6, 68), 12);
      EXPECT_EQ(cursor_row(), 7);
    } else {
      EXPECT_EQ(row(6), std::string(27, ' ') + "###") << "20 blanks after the name";
      EXPECT_EQ(run_state.status_row, 6);
      int cursor_column = 0, cursor = 0;
      screen_get_cursor(cursor, cursor_column);
      EXPECT_EQ(cursor_column, 8);
      EXPECT_EQ(status_text(), "");
    }
  }
}

namespace {

struct GifError {
  const char* what;
  std::function<void(GifTest&)> arrange;
  std::string row1, row2, logged;
};

const GifError GIF_ERRORS[] = {
    {"picture not there", [](GifTest&) {}, "ERROR: Could not find or open GIF file!",
     "Internal error!", "ERROR: Could not find or open GIF file!\r\n"},
    {"picture not disposed of",
     [](GifTest& t) {
       t.add_upload("PIC.GIF", gif(2, 2, 7));
       fs::permissions(t.upload("PIC.GIF"), fs::perms::all, fs::perm_options::remove);
       fs::permissions(t.upload("PIC.GIF"), fs::perms::owner_read, fs::perm_options::add);
     },
     "ERROR: Attempt to delete file failed!", "After GIF integrity test.",
     "ERROR: Could not delete PIC.GIF from the upload directory; its holding copy FAILED_DIR\\PIC.GIF "
     "was removed again.  The file was left where it was.\r\n"
     "ERROR: Attempt to delete file failed!  After GIF integ test.\r\n"},
    {"GIFTEST missing", [](GifTest& t) { fs::remove(t.board("tools/giftest.exe")); },
     "ERROR: Execution of GIFTEST.EXE failed!", "May not exist or has wrong path in VELSETUP.",
     "ERROR: Execution of GIFTEST.EXE failed!  Execution terminated!\r\n"
     "May not exist or has wrong path in VELSETUP.\r\n"},
};

}  // namespace

TEST_F(GifTest, ErrorsEndTheRun) {
  settings().failed_action = "B";
  for (const GifError& c : GIF_ERRORS) {
    screen_reset();
    run_state = RunState{};
    fs::remove(board("velmoro.log"));
    install_fake_tool(board("tools"), "giftest.exe");
    use_minimums(640, 480, 0, "Y");
    start();
    c.arrange(*this);
    EXPECT_EQ(ends_run([&] { test_gif(upload("PIC.GIF"), "PIC.GIF"); }), 1) << c.what;
    EXPECT_EQ(row(1), c.row1) << c.what;
    EXPECT_EQ(attr(1, 1), 12 | 0x80) << c.what;
    EXPECT_EQ(row(2), c.row2) << c.what;
    EXPECT_EQ(cursor_row(), 4) << c.what;
    std::string logged = c.logged;
    if (size_t at = logged.find("FAILED_DIR"); at != std::string::npos) logged.replace(at, 10, config.failed_dir);
    EXPECT_EQ(log_text(), logged) << c.what;
    EXPECT_TRUE(list_dir(board("FAILED")).empty()) << c.what << ": a file in one place only";
    EXPECT_EQ(run_state.output_redirected, 0) << c.what;
    if (host_exists(upload("PIC.GIF"))) {
      fs::permissions(upload("PIC.GIF"), fs::perms::owner_all, fs::perm_options::add);
      fs::remove(upload("PIC.GIF"));
    }
  }
}

// In a run: a refused picture ends with its own cells, GIFTEST's "not found" with the
// driver's failed pair and the picture held, a passing one goes through the date test with an empty work
// directory to path N; the marker of one picture does not carry over to the next.
TEST_F(GifTest, PicturesInARun) {
  install_fake_tool(board("tools"), "slmail.exe");
  script_fake_tool(dir_.path(), "giftest.exe", {"0", "0", "5", "0"});
  settings().mail_reports = "Y";
  settings().mail_to_1 = "SYSOP";
  settings().mail_to_2 = "NONE";
  settings().date_test_count = 1;
  settings().date_test_year = 2100;
  use_minimums(100, 100, 0, "Y");
  add_upload("A.GIF", gif(640, 480, 7));
  add_upload("B.GIF", gif(640, 480, 7));
  add_upload("C.GIF", gif(20, 20, 7));
  add_upload("D.GIF", marked(gif(640, 480, 7)));
  write_config();
  EXPECT_EQ(run_velmoro({"C", uploads_dir()}), 0);
  EXPECT_EQ(row(6), "D.GIF           OK" + std::string(9, ' ') + "SKIPPED       SKIPPED" +
                        std::string(21, ' ') + "OK");
  EXPECT_EQ(row(7), "C.GIF        GIF RESOLUTION IS LESS THAN 100x100" +
                        std::string(19, ' ') + "FAILED");
  EXPECT_EQ(row(8), "B.GIF         FAILED" + std::string(47, ' ') + "FAILED");
  EXPECT_EQ(row(9).substr(0, 18), "A.GIF           OK");
  EXPECT_EQ(list_dir(uploads_dir()), (std::vector<std::string>{"A.GIF", "D.GIF"}));
  EXPECT_EQ(list_dir(board("FAILED")), std::vector<std::string>{"B.GIF"});
  EXPECT_NE(log_text().find("B.GIF\r\n   Integrity-FAIL     Virus test-SKIPPED  "
                            "Conversion-SKIPPED  Final-MOVED\r\n"),
            std::string::npos)
      << log_text();
  EXPECT_NE(report().find(R"(\whGIFLite'd.: No\no)"), std::string::npos) << report();
  EXPECT_EQ(report().find("Yes"), std::string::npos) << report();
  EXPECT_EQ(calls_of("giftest.exe").size(), 4u);
}
