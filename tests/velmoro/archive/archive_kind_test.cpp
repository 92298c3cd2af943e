// Deciding an upload's archive kind: the extension table and the self-extractor marks.
#include <filesystem>

#include "common/config.hpp"
#include "platform/ascii_case.hpp"
#include "platform/screen.hpp"
#include "tests/support/board_fixture.hpp"
#include "tests/support/test_support.hpp"
#include "velmoro/archive/archive_kind.hpp"
#include "velmoro/archive/self_extracting.hpp"
#include "velmoro/state/run_state.hpp"

namespace fs = std::filesystem;

namespace {

// A board whose velmoro.cfg is loaded as velmoro loads it, without running the pipeline.
class ArchiveKindTest : public BoardTest {
 public:
  void SetUp() override {
    BoardTest::SetUp();
    initial_settings_ = settings();
    load_settings();
  }
  // Back to the board as it was set up, for the next case of a table.
  void fresh_board() {
    settings() = initial_settings_;
    run_state = RunState{};
    screen_reset();
    forget_tool_runs();
  }
  // Forgets the fake tool's calls, scripts and counters, and the report.
  void forget_tool_runs() {
    for (const std::string& name : list_dir(dir_.path())) {
      if (name == "calls" || name == "codes" || name.rfind("count.", 0) == 0) {
        fs::remove(board(name));
      }
    }
    fs::remove(board("velmoro.slm"));
  }
  Config initial_settings_;
};

// A program image of size zero bytes with marks written at their offsets.
std::string program_image(size_t size, const std::vector<std::pair<size_t, std::string>>& marks) {
  std::string bytes(size, '\0');
  for (const auto& [offset, mark] : marks) bytes.replace(offset, mark.size(), mark);
  return bytes;
}

const std::string PKSFX = "PKSFX (R)  FAST!";
const std::string PKLITE = "PKLITE Copr.";
const std::string ZIP_SFX = "\\whFile is a ZIP self-extracting archive.\\no\r\n\r\n";
const std::string LHA_SFX = "\\whFile is an LHA self-extracting archive.\\no\r\n\r\n";
const std::string ARJ_SFX = "\\whFile is an ARJ self-extracting archive.\\no\r\n\r\n";
const std::string NOT_RECOGNIZED = "\\whFile is not of a recognized type.\\no\r\n\r\n";

}  // namespace

TEST_F(ArchiveKindTest, ExtensionTable) {
  using C = Config;
  struct Case {
    std::string path;
    std::string C::* absent_tool;  // configured as NONE for this case
    int16_t kind;
  };
  const Case cases[] = {
      {"C:\\UP\\GAME.ZIP", nullptr, KIND_ZIP},
      {"C:\\UP\\GAME.ZIP", &C::pkzip_path, KIND_UNKNOWN},
      {"C:\\UP\\GAME.ARJ", nullptr, KIND_ARJ},
      {"C:\\UP\\GAME.ARJ", &C::arj_path, KIND_UNKNOWN},
      {"C:\\UP\\GAME.LZH", nullptr, KIND_LZH},
      {"C:\\UP\\GAME.LZH", &C::lha_path, KIND_UNKNOWN},
      {"C:\\UP\\GAME.PAK", nullptr, KIND_PAK},
      {"C:\\UP\\GAME.PAK", &C::pak_path, KIND_UNKNOWN},
      {"C:\\UP\\GAME.SDN", nullptr, KIND_SDN},
      {"C:\\UP\\GAME.SDN", &C::pak_path, KIND_UNKNOWN},
      {"C:\\UP\\GAME.ZOO", nullptr, KIND_ZOO},
      {"C:\\UP\\GAME.ZOO", &C::zoo_path, KIND_UNKNOWN},
      {"C:\\UP\\GAME.ARC", nullptr, KIND_ARC},
      {"C:\\UP\\GAME.ARC", &C::pkpak_path, KIND_UNKNOWN},
      {"C:\\UP\\PIC.GIF", nullptr, KIND_GIF},
      {"C:\\UP\\PIC.GIF", &C::giftest_path, KIND_GIF},
      {"C:\\UP\\DISK.TD0", nullptr, KIND_TD0},
      {"C:\\UP\\DISK.TD0", &C::tdcheck_path, KIND_UNKNOWN},
      {"C:\\UP\\GAME.SQZ", nullptr, KIND_SQZ},
      {"C:\\UP\\GAME.SQZ", &C::sqz_path, KIND_UNKNOWN},
      {"C:\\UP\\GAME.Zip", nullptr, KIND_ZIP},
      {"C:\\UP\\README.TXT", nullptr, KIND_UNKNOWN},
      {"C:\\UP\\ZIP", nullptr, KIND_UNKNOWN},
      // The whole path is searched, and the table's order beats the position in the path.
      {"C:\\IN.ARJ\\README.TXT", nullptr, KIND_ARJ},
      {"C:\\IN.ARJ\\GAME.ZIP", nullptr, KIND_ZIP},
      {"C:\\IN.ARJ\\GAME.ZIP", &C::pkzip_path, KIND_UNKNOWN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + (c.absent_tool ? " with its tool NONE" : ""));
    fresh_board();
    if (c.absent_tool) settings().*c.absent_tool = "NONE";
    load_settings();
    run_state.archive_kind = KIND_ARJ;  // whatever the previous upload was
    std::string path = c.path;
    identify_archive_kind(path);
    EXPECT_EQ(run_state.archive_kind, c.kind);
    EXPECT_EQ(path, lower_ascii(c.path)) << "the caller's path is lower-cased in place";
  }
}

TEST_F(ArchiveKindTest, ThePseudoEntryOfAnEmptyRunKeepsItsKind) {
  for (const char* path : {"C:\\UP\\NO_FILES", "C:\\IN.ZIP\\NO_FILES"}) {
    run_state.archive_kind = KIND_NO_FILES;
    std::string lowered = path;
    identify_archive_kind(lowered);
    EXPECT_EQ(run_state.archive_kind, KIND_NO_FILES) << path;
  }
}

TEST_F(ArchiveKindTest, AnEmptyUploadDirectoryNamedLikeAnArchiveIsStillAnEmptyRun) {
  fs::create_directories(board("IN.ZIP"));
  EXPECT_EQ(run_velmoro({"C", board("IN.ZIP")}), 0);
  EXPECT_EQ(row(6), "NO_FILES" + std::string(59, ' ') + "SKIPPED");
  EXPECT_TRUE(fake_tool_calls(dir_.path()).empty());
  EXPECT_FALSE(host_exists(board("WORK")));
}

TEST_F(ArchiveKindTest, SelfExtractorSignatures) {
  using C = Config;
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> pkunzip_codes;
    std::string C::* absent_tool;
    int16_t kind;
    bool pkunzip_runs;
    std::string report;
  };
  const std::string rjsx_only = program_image(64, {{28, "RJSX"}});
  const Case cases[] = {
      {"PKSFX mark", program_image(3000, {{2506, PKSFX}}), {}, nullptr, KIND_ZIP, false, ZIP_SFX},
      {"PKSFX mark ending the file", program_image(2522, {{2506, PKSFX}}), {}, nullptr, KIND_ZIP,
       false, ZIP_SFX},
      {"LHA mark", program_image(64, {{36, "LHA's SFX"}}), {}, nullptr, KIND_LZH, false, LHA_SFX},
      {"ARJ mark", rjsx_only, {}, nullptr, KIND_ARJ, false, ARJ_SFX},
      {"no mark", program_image(3000, {}), {}, nullptr, KIND_UNKNOWN, false, NOT_RECOGNIZED},
      {"empty file", "", {}, nullptr, KIND_UNKNOWN, false, NOT_RECOGNIZED},
      {"PKSFX mark cut by the end of the file", program_image(2506, {}) + PKSFX.substr(0, 15), {},
       nullptr, KIND_UNKNOWN, false, NOT_RECOGNIZED},
      {"PKSFX mark with one blank", program_image(3000, {{2506, "PKSFX (R) FAST!"}}), {}, nullptr,
       KIND_UNKNOWN, false, NOT_RECOGNIZED},
      {"ARJ mark one byte late", program_image(64, {{29, "RJSX"}}), {}, nullptr, KIND_UNKNOWN,
       false, NOT_RECOGNIZED},
      {"PKLITE program PKUNZIP accepts", program_image(64, {{30, PKLITE}}), {"0"}, nullptr,
       KIND_ZIP, true, ZIP_SFX},
      {"PKLITE program PKUNZIP refuses", program_image(64, {{30, PKLITE}}), {"3"}, nullptr,
       KIND_UNKNOWN, true, NOT_RECOGNIZED},
      {"PKLITE program refused, PKSFX mark", program_image(3000, {{30, PKLITE}, {2506, PKSFX}}),
       {"1"}, nullptr, KIND_ZIP, true, ZIP_SFX},
      // A mark whose archiver the board does not have cannot make a kind nothing handles.
      {"ARJ mark without ARJ", rjsx_only, {}, &C::arj_path, KIND_UNKNOWN, false, NOT_RECOGNIZED},
      {"ARJ mark without ZIP tools", rjsx_only, {}, &C::pkzip_path, KIND_ARJ, false, ARJ_SFX},
      {"PKLITE program without ZIP tools", program_image(3000, {{30, PKLITE}, {2506, PKSFX}}),
       {"0"}, &C::pkzip_path, KIND_UNKNOWN, false, NOT_RECOGNIZED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh_board();
    settings().mail_reports = "Y";
    if (c.absent_tool) settings().*c.absent_tool = "NONE";
    load_settings();
    if (!c.pkunzip_codes.empty()) script_fake_tool(dir_.path(), "pkunzip.exe", c.pkunzip_codes);
    add_upload("SETUP.EXE", c.bytes);
    std::string path = lower_ascii(run_state.upload_dir + "SETUP.EXE");
    run_state.archive_kind = KIND_UNKNOWN;
    run_state.self_extracting = 0;
    test_self_extracting(path);
    EXPECT_EQ(run_state.archive_kind, c.kind);
    EXPECT_EQ(run_state.self_extracting, c.kind == KIND_UNKNOWN ? 0 : 1);
    EXPECT_EQ(read_file(board("velmoro.slm")), c.report);
    std::vector<std::string> expected_calls;
    if (c.pkunzip_runs) expected_calls.push_back(board("tools/pkunzip.exe") + "|-t|" + path);
    EXPECT_EQ(fake_tool_calls(dir_.path()), expected_calls);
    EXPECT_EQ(run_state.output_redirected, 0);
    EXPECT_TRUE(host_exists(uploads_dir() + "/SETUP.EXE"));
  }
}

TEST_F(ArchiveKindTest, WithoutMailingTheKindIsStillSet) {
  add_upload("SETUP.EXE", program_image(64, {{28, "RJSX"}}));
  run_state.archive_kind = KIND_UNKNOWN;
  test_self_extracting(run_state.upload_dir + "SETUP.EXE");
  EXPECT_EQ(run_state.archive_kind, KIND_ARJ);
  EXPECT_FALSE(host_exists(board("velmoro.slm")));
  EXPECT_EQ(row(24), std::string(8, ' ') + "Self-extracting archive testing done.");
}

TEST_F(ArchiveKindTest, TheStatusLineStaysEmptyInPlainModeOrWhenSwitchedOff) {
  add_upload("SETUP.EXE", "x");
  run_state.display_mode = DISPLAY_PLAIN;
  test_self_extracting(run_state.upload_dir + "SETUP.EXE");
  EXPECT_EQ(row(24), "");
  run_state.display_mode = DISPLAY_SCREEN;
  config.status_line = "N";
  test_self_extracting(run_state.upload_dir + "SETUP.EXE");
  EXPECT_EQ(row(24), "");
}

TEST_F(ArchiveKindTest, AnUploadThatCannotBeOpenedEndsTheRun) {
  EXPECT_EQ(ends_run([&] { test_self_extracting(run_state.upload_dir + "GONE.EXE"); }), 1);
  EXPECT_EQ(row(1), "ERROR: Could not find or open self-extracting file!");
  EXPECT_EQ(attr(1, 1), 12 | 0x80);
  EXPECT_EQ(row(2), "Internal error!");
  EXPECT_EQ(cursor_row(), 4);
  EXPECT_EQ(log_text(), "ERROR: Could not find or open self-extracting file!\r\n");
}

TEST_F(ArchiveKindTest, APkunzipThatCannotStartEndsTheRun) {
  fs::remove(board("tools/pkunzip.exe"));
  add_upload("SETUP.EXE", program_image(64, {{30, PKLITE}}));
  EXPECT_EQ(ends_run([&] { test_self_extracting(run_state.upload_dir + "SETUP.EXE"); }), 1);
  EXPECT_EQ(row(1), "ERROR: Execution of PKUNZIP.EXE failed!");
  EXPECT_EQ(run_state.output_redirected, 0);
}

TEST_F(ArchiveKindTest, ASelfExtractorInARunIsTestedByItsArchiver) {
  add_upload("SETUP.EXE", program_image(64, {{28, "RJSX"}}));
  EXPECT_EQ(run_velmoro({"C", uploads_dir()}), 0);
  std::vector<std::string> calls = fake_tool_calls(dir_.path());
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], board("tools/arj.exe") + "|t|" + lower_ascii(uploads_dir() + "\\setup.exe"));
  EXPECT_EQ(row(6).substr(0, 9), "SETUP.EXE");
  EXPECT_EQ(row(6).substr(16, 2), "OK");
}

TEST_F(ArchiveKindTest, AnUnrecognisedUploadInARunIsSkipped) {
  add_upload("README.TXT", "plain text");
  EXPECT_EQ(run_velmoro({"C", uploads_dir()}), 0);
  EXPECT_EQ(row(6), "README.TXT" + std::string(57, ' ') + "SKIPPED");
  EXPECT_TRUE(fake_tool_calls(dir_.path()).empty());
  EXPECT_TRUE(host_exists(uploads_dir() + "/README.TXT"));
}
