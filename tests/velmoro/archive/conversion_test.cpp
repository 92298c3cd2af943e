// Conversion of archives to the operator's format and the packing of files named in
// COMPRESS.DAT: the packers' command lines, their exit statuses and what becomes of the upload.

#include <algorithm>
#include <filesystem>

#include "common/config.hpp"
#include "common/show_text.hpp"
#include "platform/ascii_case.hpp"
#include "platform/screen.hpp"
#include "tests/support/board_fixture.hpp"
#include "tests/support/checks_fixture.hpp"
#include "tests/support/test_support.hpp"
#include "velmoro/archive/base_name.hpp"
#include "velmoro/archive/compress_list.hpp"
#include "velmoro/archive/conversion.hpp"
#include "velmoro/archive/conversion_recovery.hpp"
#include "velmoro/archive/upload_replacement.hpp"
#include "velmoro/driver/config_load.hpp"
#include "velmoro/state/run_state.hpp"

namespace fs = std::filesystem;

namespace {

constexpr const char* ORIGINAL = "original upload";

// The stages on their own: every packer installed, one upload named in UPLIST.BBS.
class ConversionTest : public CheckTest {
 public:
  void SetUp() override {
    CheckTest::SetUp();
    for (const char* tool : {"lha.exe", "pak.exe", "zoo.exe", "pkpak.exe", "sqz.exe"}) {
      install_fake_tool(board("tools"), tool);
    }
  }
  // A fresh start with the conversion letter; the upload lies in UPLOADS and in the list.
  void start_with(const std::string& letter, const std::string& upload, char mode = 'C') {
    clear_board();
    settings().conversion_letter = letter;
    start(mode);
    select_conversion_target();
    add_upload(upload, ORIGINAL);
    write_upload_list({upload});
  }
  void clear_board() {
    run_state = RunState{};
    screen_reset();
    for (const char* dir : {"UPLOADS", "FAILED"}) {
      fs::remove_all(board(dir));
      fs::create_directories(board(dir));
    }
    for (const char* file : {"calls", "codes", "velmoro.slm"}) fs::remove(board(file));
    for (const auto& entry : fs::directory_iterator(dir_.path())) {
      std::string name = entry.path().filename().string();
      if (name.starts_with("count.") || name.starts_with("makes.") || name.starts_with("files.")) {
        fs::remove(entry.path());
      }
    }
  }
  // UPLIST.BBS with a record for each name.
  void write_upload_list(const std::vector<std::string>& names) {
    std::string bytes(3 + 176 * names.size(), '\0');
    bytes[0] = static_cast<char>(names.size());
    for (size_t i = 0; i < names.size(); ++i) bytes.replace(3 + 176 * i, names[i].size(), names[i]);
    write_file(board("uplist.bbs"), bytes);
  }
  std::string listed_name(int index = 0) const {
    std::string field = read_file(board("uplist.bbs")).substr(3 + 176 * index, 12);
    return field.substr(0, field.find('\0'));
  }
  // The packer under tool creates the archive named by its argument index.
  void packer_makes(const std::string& tool, int index) {
    script_fake_tool_makes(dir_.path(), tool, index);
  }
  std::string tool(const std::string& name) const { return board("tools/") + name; }
  std::string up() const { return run_state.upload_dir; }
  std::vector<std::string> uploads() const { return list_dir(uploads_dir()); }
  std::vector<std::string> failed() const { return list_dir(board("FAILED")); }
  std::vector<std::string> calls() const { return fake_tool_calls(dir_.path()); }
  std::vector<std::string> tool_calls() const {
    std::vector<std::string> found;
    for (const std::string& call : calls()) {
      if (!call.starts_with("velswap.exe")) found.push_back(call);
    }
    return found;
  }
};

using Strings = std::vector<std::string>;

}  // namespace

TEST_F(ConversionTest, BaseNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"GAME.ARJ", "GAME"}, {"README", "README"},   {"game.zip", "GAME"},
      {"A.B", "A"},         {"LONGNAME9.ZIP", "LONGNAME"}, {".PROFILE", ""},
  };
  for (const auto& [name, base] : cases) EXPECT_EQ(base_name(name), base) << name;
}

// Each target's packer, with the arguments in order. {A} is the new archive, {F} the files.
struct PackerCase {
  const char* letter;
  const char* zip_auth_verify;
  const char* tool;
  const char* args;
  int archive_index;
  const char* extension;
};

const PackerCase PACKER_CASES[] = {
    {"A", "N", "arj.exe", "a|-y|-e|{A}|{F}", 4, ".ARJ"},
    {"B", "N", "lha.exe", "a|/n2|{A}|{F}", 3, ".LZH"},
    {"C", "N", "pkzip.exe", "-ex|{A}|{F}", 2, ".ZIP"},
    {"c", "y", "pkzip.exe", "-ex|-!|{A}|{F}", 3, ".ZIP"},
    {"D", "N", "pak.exe", "A|{A}|{F}", 2, ".PAK"},
    {"E", "N", "zoo.exe", "-add|{A}|{F}", 2, ".ZOO"},
    {"F", "N", "pkpak.exe", "{A}|{F}", 1, ".ARC"},
    {"G", "N", "sqz.exe", "a|{A}|{F}", 2, ".SQZ"},
};

std::string expected_call(const std::string& program, std::string args, const std::string& archive,
                          const std::string& files) {
  args.replace(args.find("{A}"), 3, archive);
  args.replace(args.find("{F}"), 3, files);
  return program + "|" + args;
}

TEST_F(ConversionTest, EachTargetsPackerPacksTheWorkDirectoryAndReplacesTheUpload) {
  for (const PackerCase& c : PACKER_CASES) {
    SCOPED_TRACE(std::string(c.letter) + c.zip_auth_verify);
    settings().zip_auth_verify = c.zip_auth_verify;
    std::string upload = std::string(c.letter) == "A" ? "GAME.ZIP" : "GAME.ARJ";
    start_with(c.letter, upload);
    run_state.archive_kind = upload == "GAME.ZIP" ? KIND_ZIP : KIND_ARJ;
    write_file(work("MEMBER.TXT"), "member");
    packer_makes(c.tool, c.archive_index);
    script_fake_tool_files(dir_.path(), "zoo.exe", {{"ZOOHERE.TXT", ""}});

    std::string new_name = std::string("GAME") + c.extension;
    EXPECT_EQ(convert_archive(upload), 0);
    bool zoo = std::string(c.tool) == "zoo.exe";
    std::string files = zoo ? "*.*" : config.work_dir + "\\*.*";
    EXPECT_EQ(tool_calls(), Strings{expected_call(tool(c.tool), c.args, up() + new_name, files)});
    EXPECT_EQ(uploads(), Strings{new_name});
    EXPECT_EQ(read_file(uploads_dir() + "/" + new_name), std::string("archive made by ") + c.tool);
    EXPECT_EQ(listed_name(), new_name);
    EXPECT_EQ(run_state.conversion_result, RESULT_OK);
    EXPECT_EQ(run_state.final_result, RESULT_OK);
    EXPECT_EQ(host_exists(work("ZOOHERE.TXT")), zoo) << "ZOO runs with the work directory current";
    EXPECT_EQ(fs::current_path().string(), dir_.path());
    if (std::string(c.tool) == "sqz.exe") {
      EXPECT_EQ(calls().front(), "velswap.exe");
      EXPECT_EQ(calls().back(), "velswap.exe");
      EXPECT_EQ(calls().size(), 3u);
    }
    EXPECT_EQ(run_state.output_redirected, 0);
  }
}

TEST_F(ConversionTest, EachTargetsPackerPacksAFileNamedInCompressDat) {
  write_file(board("compress.dat"), "README\r\nEND\r\n");
  for (const PackerCase& c : PACKER_CASES) {
    SCOPED_TRACE(std::string(c.letter) + c.zip_auth_verify);
    settings().zip_auth_verify = c.zip_auth_verify;
    start_with(c.letter, "README.TXT");
    run_state.archive_kind = KIND_UNKNOWN;
    packer_makes(c.tool, c.archive_index);
    script_fake_tool_files(dir_.path(), "zoo.exe", {{"ZOOHERE.TXT", ""}});

    std::string new_name = std::string("README") + c.extension;
    EXPECT_EQ(apply_compress_list("README.TXT"), 0);
    EXPECT_EQ(tool_calls(),
              Strings{expected_call(tool(c.tool), c.args, up() + new_name, up() + "README.TXT")});
    EXPECT_EQ(uploads(), Strings{new_name});
    EXPECT_EQ(listed_name(), new_name);
    EXPECT_EQ(run_state.conversion_result, RESULT_OK);
    EXPECT_FALSE(host_exists(work("ZOOHERE.TXT"))) << "a plain file is packed where it lies";
  }
}

// What each exit status of the packer makes of the upload (target ZIP, upload GAME.ARJ). A
// failed packer never costs the caller the upload: it stays unconverted, held back when
// failures are kept.
struct StatusCase {
  const char* what;
  const char* code;
  bool leaves_archive;
  const char* failed_action;
  int result;
  Strings uploads_after;
  Strings failed_after;
  const char* report;
};

TEST_F(ConversionTest, PackerStatusesDecideWhatBecomesOfTheUpload) {
  const StatusCase cases[] = {
      {"success", "0", true, "B", 0, {"GAME.ZIP"}, {},
       R"(\whFile was converted successfully to ZIP format.\no)"},
      {"success without an archive", "0", false, "B", NO_ARCHIVE_WRITTEN, {}, {"GAME.ARJ"},
       R"(\lrThe packer reported success but wrote no archive.\no)"},
      {"failure, moved", "14", true, "B", 14, {}, {"GAME.ARJ"},
       R"(\lrNot enough disk space to compress files.\no)"},
      {"failure, kept", "14", true, "A", 14, {"GAME.ARJ"}, {},
       R"(\lrNot enough disk space to compress files.\no)"},
      {"stopped by Ctrl-C", "INT", true, "B", 256, {}, {"GAME.ARJ"}, ""},
  };
  for (const StatusCase& c : cases) {
    SCOPED_TRACE(c.what);
    settings().mail_reports = "Y";
    settings().failed_action = c.failed_action;
    start_with("C", "GAME.ARJ");
    run_state.archive_kind = KIND_ARJ;
    script_fake_tool(dir_.path(), "pkzip.exe", {c.code});
    if (c.leaves_archive) packer_makes("pkzip.exe", 2);

    EXPECT_EQ(convert_archive("GAME.ARJ"), c.result);
    EXPECT_EQ(uploads(), c.uploads_after) << "a failed packer leaves no archive to post";
    EXPECT_EQ(failed(), c.failed_after);
    if (!c.failed_after.empty()) {
      EXPECT_EQ(read_file(board("FAILED/GAME.ARJ")), ORIGINAL);
    }
    if (c.result != 0 && !c.uploads_after.empty()) {
      EXPECT_EQ(read_file(uploads_dir() + "/GAME.ARJ"), ORIGINAL);
    }
    EXPECT_EQ(run_state.upload_kept, c.result != 0 && std::string(c.failed_action) == "A");
    EXPECT_EQ(listed_name(), c.result == 0 ? "GAME.ZIP" : "GAME.ARJ");
    EXPECT_EQ(run_state.conversion_result, c.result == 0 ? RESULT_OK : RESULT_FAILED);
    EXPECT_EQ(run_state.final_result, c.result == 0 ? RESULT_OK : RESULT_FAILED);
    EXPECT_EQ(run_state.forced_delete, c.result == 0) << "only the replaced upload is forced";
    EXPECT_EQ(report(), std::string(c.report).empty() ? "" : report_line(c.report));
    EXPECT_EQ(status_text(), "File compression done.");
  }
}

TEST_F(ConversionTest, ATakenTargetNameDeletesTheUpload) {
  settings().mail_reports = "Y";
  settings().failed_action = "B";
  start_with("C", "GAME.ARJ");
  run_state.archive_kind = KIND_ARJ;
  add_upload("GAME.ZIP", "another upload");
  EXPECT_EQ(convert_archive("GAME.ARJ"), 1);
  EXPECT_TRUE(tool_calls().empty());
  EXPECT_EQ(uploads(), Strings{"GAME.ZIP"});
  EXPECT_EQ(read_file(uploads_dir() + "/GAME.ZIP"), "another upload");
  EXPECT_TRUE(failed().empty()) << "the deletion is forced";
  EXPECT_EQ(run_state.target_exists, TARGET_EXISTS);
  EXPECT_EQ(run_state.forced_delete, 1);
  EXPECT_EQ(run_state.conversion_result, RESULT_FAILED);
  EXPECT_EQ(listed_name(), "GAME.ARJ");
  EXPECT_EQ(report(), report_line(R"(\whFile being converted already exists in converted form.\no)"));
}

TEST_F(ConversionTest, AChangedArchiveIsRebuiltUnderItsOwnName) {
  for (const char* code : {"0", "14"}) {
    SCOPED_TRACE(code);
    settings().failed_action = "B";
    start_with("C", "GAME.ZIP");
    run_state.archive_kind = KIND_ZIP;
    run_state.archive_modified = 1;
    script_fake_tool(dir_.path(), "pkzip.exe", {code});
    packer_makes("pkzip.exe", 2);
    bool ok = std::string(code) == "0";
    EXPECT_EQ(convert_archive("GAME.ZIP"), ok ? 0 : 14);
    EXPECT_EQ(tool_calls(), Strings{tool("pkzip.exe") + "|-ex|" + up() + "GAME.ZIP|" +
                                    config.work_dir + "\\*.*"});
    if (ok) {
      EXPECT_EQ(uploads(), Strings{"GAME.ZIP"});
      EXPECT_EQ(read_file(uploads_dir() + "/GAME.ZIP"), "archive made by pkzip.exe");
    } else {
      EXPECT_TRUE(uploads().empty());
      EXPECT_EQ(read_file(board("FAILED/GAME.ZIP")), ORIGINAL) << "the upload as it came";
    }
  }
}

TEST_F(ConversionTest, APackerThatCannotStartEndsTheRunWithTheUploadInPlace) {
  start_with("C", "GAME.ZIP");
  run_state.archive_kind = KIND_ZIP;
  run_state.archive_modified = 1;
  fs::remove(board("tools/pkzip.exe"));
  EXPECT_EQ(ends_run([] { convert_archive("GAME.ZIP"); }), 1);
  EXPECT_EQ(row(1), "ERROR: Execution of PKZIP.EXE failed!");
  EXPECT_EQ(uploads(), Strings{"GAME.ZIP"});
  EXPECT_EQ(read_file(uploads_dir() + "/GAME.ZIP"), ORIGINAL);
}

TEST_F(ConversionTest, WithoutATargetAnUploadIsNeverLost) {
  // An unchanged self-extractor stays as it is.
  start_with("H", "GAME.EXE");
  run_state.archive_kind = KIND_ZIP;
  run_state.self_extracting = 1;
  EXPECT_EQ(convert_archive("GAME.EXE"), 0);
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(uploads(), Strings{"GAME.EXE"});
  EXPECT_EQ(listed_name(), "GAME.EXE");
  EXPECT_EQ(run_state.conversion_result, RESULT_SKIPPED);

  // A changed archive is re-packed in its own format, a self-extractor's included.
  const std::tuple<const char*, int16_t, const char*, int, const char*> changed[] = {
      {"GAME.ZIP", KIND_ZIP, "pkzip.exe", 2, "GAME.ZIP"},
      {"GAME.EXE", KIND_ARJ, "arj.exe", 4, "GAME.ARJ"},
  };
  for (const auto& [upload, kind, packer, index, new_name] : changed) {
    SCOPED_TRACE(upload);
    start_with("H", upload);
    run_state.archive_kind = kind;
    run_state.self_extracting = std::string(upload) == "GAME.EXE";
    run_state.archive_modified = 1;
    packer_makes(packer, index);
    EXPECT_EQ(convert_archive(upload), 0);
    EXPECT_EQ(tool_calls().size(), 1u);
    EXPECT_EQ(uploads(), Strings{new_name});
    EXPECT_EQ(listed_name(), new_name);
  }
}

TEST_F(ConversionTest, CompressDatEntriesMatchAnywhereUntilEndOrTheEndOfTheFile) {
  const std::tuple<const char*, const char*, bool> cases[] = {
      {"READ\r\nEND\r\n", "README.DOC", true},
      {"READ END", "READ.ME", true},
      {"  .txt\r\n\r\nEND", "NOTES.TXT", true},
      {".TXT\r\nEND", "NOTES.DOC", false},
      {"end\r\nREADME", "README.DOC", false},
      {"OTHER End README", "README.DOC", false},
      {"NOTES\r\nREADME", "README.DOC", true},
      {"NOTES\r\nREADME", "OTHER.DOC", false},
      {"README.DOCX END", "README.DOC", false},
      {"XXXXXXXXXXXXXREADME END", "README.DOC", false},
      {"XXXXXXXXXXXXX README END", "README.DOC", true},
  };
  for (const auto& [list, upload, listed] : cases) {
    SCOPED_TRACE(std::string(list) + " / " + upload);
    write_file(board("compress.dat"), list);
    start_with("C", upload);
    packer_makes("pkzip.exe", 2);
    EXPECT_EQ(apply_compress_list(upload), listed ? 0 : NOT_LISTED);
    EXPECT_EQ(tool_calls().size(), listed ? 1u : 0u);
    EXPECT_EQ(status_text(), "Compression done.");
  }
}

TEST_F(ConversionTest, CompressionCellsReportAndResults) {
  write_file(board("compress.dat"), "README END");
  const std::tuple<const char*, char, int> cases[] = {
      {"0", 'C', 0}, {"12", 'C', 12}, {"0", 'N', 0}, {"12", 'N', 12}};
  for (const auto& [code, mode, result] : cases) {
    SCOPED_TRACE(std::string(code) + mode);
    settings().mail_reports = "Y";
    settings().failed_action = "B";
    start_with("C", "README.TXT", mode);
    screen_set_cursor(6, 1);
    packer_makes("pkzip.exe", 2);
    script_fake_tool(dir_.path(), "pkzip.exe", {code});
    EXPECT_EQ(apply_compress_list("README.TXT"), result);
    bool ok = result == 0;
    if (ok) {
      EXPECT_EQ(report(), R"(\whFile has been compressed per COMPRESS.DAT.)"
                          "\r\n" +
                              report_line(R"(\lrFile needs to be manually virus scanned by you.\no)"));
      EXPECT_EQ(uploads(), Strings{"README.ZIP"});
      EXPECT_EQ(listed_name(), "README.ZIP");
    } else {
      EXPECT_EQ(report(), report_line(R"(\lrCompression failed.\no)"));
      EXPECT_TRUE(uploads().empty());
      EXPECT_EQ(failed(), Strings{"README.TXT"});
      EXPECT_EQ(listed_name(), "README.TXT");
      EXPECT_EQ(run_state.final_result, RESULT_FAILED);
    }
    bool screen = mode == 'C';
    std::string cells = ok ? std::string(12, ' ') + "FILE HAS BEEN COMPRESSED" + std::string(32, ' ') + "OK"
                           : std::string(10, ' ') + "COMPRESSION FAILED" + std::string(38, ' ') + "FAILED";
    EXPECT_EQ(cells_from(6, 2), screen ? cells : "") << "plain mode writes no cells";
    if (screen) {
      EXPECT_EQ(attr(6, ok ? 14 : 12), COLOR_LIGHT_GREEN);
      EXPECT_EQ(attr(6, ok ? 70 : 68), ok ? COLOR_YELLOW : COLOR_LIGHT_RED);
    }
    EXPECT_EQ(run_state.status_row, screen ? 7 : 6);
    EXPECT_EQ(cursor_row(), screen ? 7 : 6);
  }
}

TEST_F(ConversionTest, CompressionToATakenNameDeletesTheFile) {
  write_file(board("compress.dat"), "README END");
  settings().failed_action = "B";
  start_with("C", "README.TXT");
  add_upload("README.ZIP", "another upload");
  EXPECT_EQ(apply_compress_list("README.TXT"), 1);
  EXPECT_EQ(uploads(), Strings{"README.ZIP"});
  EXPECT_TRUE(failed().empty());
  EXPECT_EQ(run_state.target_exists, TARGET_EXISTS);
  EXPECT_TRUE(tool_calls().empty());
}

TEST_F(ConversionTest, AMissingCompressDatEndsTheRun) {
  start_with("C", "README.TXT");
  fs::remove(board("compress.dat"));
  EXPECT_EQ(ends_run([] { apply_compress_list("README.TXT"); }), 1);
  EXPECT_EQ(row(1), "ERROR: Could not find COMPRESS.DAT!");
  EXPECT_EQ(attr(1, 1), 0x8C);
  EXPECT_EQ(cursor_row(), 8);
  EXPECT_EQ(log_text(), "ERROR: Could not find COMPRESS.DAT!\r\n");
  EXPECT_EQ(uploads(), Strings{"README.TXT"});
}

TEST_F(ConversionTest, ThePathOfGameArjToGameZip) {
  Config& c = settings();
  c.conversion_letter = "C";
  c.scanner_path = board("tools/scan.exe");
  c.scanner_params = "NONE";
  c.mail_reports = "Y";
  c.mail_to_1 = "SYSOP";
  c.mail_to_2 = "NONE";
  c.use_desc_sdi = "Y";
  c.comment_mode = "B";
  for (const char* name : {"scan.exe", "recom.exe", "slmail.exe"}) install_fake_tool(board("tools"), name);
  write_file(board("remove.dat"), "advert\r\nend\r\n");
  write_file(board("comment.dat"), "Our board\r\n");
  write_config();
  add_upload("GAME.ARJ", ORIGINAL);
  write_upload_list({"GAME.ARJ"});
  script_fake_tool_files(dir_.path(), "arj.exe",
                         {{"GAME.EXE", "program"}, {"DESC.SDI", "A fine game"}, {"ADVERT.TXT", "ad"}});
  packer_makes("pkzip.exe", 2);

  EXPECT_EQ(run_velmoro({"C", uploads_dir(), "JOHN_DOE"}), 0);
  std::string up = uploads_dir() + "\\";
  Strings made = tool_calls();
  auto at = [&](const std::string& call) { return std::find(made.begin(), made.end(), call) - made.begin(); };
  auto extraction = at(tool("arj.exe") + "|e|-y|" + lower_ascii(up) + "game.arj|" + config.work_dir);
  auto packing = at(tool("pkzip.exe") + "|-ex|" + up + "GAME.ZIP|" + config.work_dir + "\\*.*");
  auto commenting = at(tool("recom.exe") + "|-s|comment.dat|" + up + "GAME.ZIP");
  EXPECT_LT(extraction, packing);
  EXPECT_LT(packing, commenting);
  EXPECT_LT(commenting, static_cast<long>(made.size()));
  EXPECT_EQ(uploads(), Strings{"GAME.ZIP"});
  EXPECT_EQ(listed_name(), "GAME.ZIP");
  std::string record = read_file(board("uplist.bbs"));
  EXPECT_EQ(record.substr(3 + 53, 12), std::string(1, '\x0B') + "A fine game");
  std::string slm = report();
  for (const char* line : {R"(\whAdded contents of DESC.SDI to file description.\no)",
                           R"(\whOne or more files removed from archive per REMOVE.DAT.\no)",
                           R"(\whFile was converted successfully to ZIP format.\no)",
                           R"(\whZIP/ARJ comment has been added/replaced.\no)",
                           R"(\whFile passed all tests \bl\iv\wh OK \no\wh.\no)"}) {
    EXPECT_NE(slm.find(report_line(line)), std::string::npos) << line;
  }
  EXPECT_NE(log_text().find("JOHN DOE uploaded the file GAME.ARJ\r\n   Integrity-OK       Virus "
                            "test-OK       Conversion-OK       Final-OK\r\n"),
            std::string::npos);
  std::string line = "GAME.ARJ" + std::string(80, ' ');
  for (int column : {17, 31, 45, 70}) line.replace(column - 1, 2, "OK");
  EXPECT_EQ(row(6), line.substr(0, 71));
  EXPECT_FALSE(host_exists(board("WORK")));
}

// A run stopped after each step of a conversion, then the next run's start-up. The upload
// ends converted exactly once, with its record; the original goes only once its archive is
// whole, and a half-written archive never survives. MOVED_ASIDE with a partial archive is
// a stop while the packer writes.
struct StopCase {
  ReplacementStep step;
  bool packer_half_done;
  bool archive_whole;  // the next start finishes the conversion rather than undoing it
};

TEST_F(ConversionTest, ARunStoppedAtAnyStepIsSettledByTheNextStart) {
  const StopCase stops[] = {
      {ReplacementStep::JOURNAL_STARTED, false, false},
      {ReplacementStep::MOVED_ASIDE, false, false},
      {ReplacementStep::MOVED_ASIDE, true, false},
      {ReplacementStep::PACKED, false, false},
      {ReplacementStep::JOURNAL_PACKED, false, true},
      {ReplacementStep::RECORD_RENAMED, false, true},
      {ReplacementStep::ORIGINAL_REMOVED, false, true},
  };
  // A conversion to another name, and an archive re-packed under its own.
  const std::pair<const char*, int16_t> uploads_made[] = {{"GAME.ARJ", KIND_ARJ}, {"GAME.ZIP", KIND_ZIP}};
  for (const auto& [upload, kind] : uploads_made) {
    for (const StopCase& stop : stops) {
      SCOPED_TRACE(std::string(upload) + " stopped after step " +
                   std::to_string(static_cast<int>(stop.step)) + (stop.packer_half_done ? " mid-pack" : ""));
      start_with("C", upload);
      run_state.archive_kind = kind;
      run_state.archive_modified = kind == KIND_ZIP;
      packer_makes("pkzip.exe", 2);
      set_replacement_step_hook([&](ReplacementStep step) {
        if (step != stop.step) return;
        if (stop.packer_half_done) write_file(uploads_dir() + "/GAME.ZIP", "PK\x03\x04 half");
        throw RunEnded{9};
      });
      EXPECT_EQ(ends_run([&] { convert_archive(upload); }), 9);
      set_replacement_step_hook({});
      if (!stop.archive_whole) {
        std::string kept = std::string(upload) == "GAME.ZIP" && stop.step != ReplacementStep::JOURNAL_STARTED
                               ? "GAME.$$$" : upload;
        EXPECT_EQ(read_file(uploads_dir() + "/" + kept), ORIGINAL) << "the original is still whole";
      }

      run_state = RunState{};
      run_state.upload_dir = up();
      settle_earlier_conversion();
      EXPECT_FALSE(host_exists(board("VELMORO.JNL")));
      if (!stop.archive_whole) {
        EXPECT_EQ(uploads(), Strings{upload}) << "undone: the upload as it came";
        EXPECT_EQ(read_file(uploads_dir() + "/" + upload), ORIGINAL);
        EXPECT_EQ(listed_name(), upload);
        // This run then converts it as any other upload.
        start(); select_conversion_target();
        run_state.archive_kind = kind;
        run_state.archive_modified = kind == KIND_ZIP;
        EXPECT_EQ(convert_archive(upload), 0);
      }
      EXPECT_EQ(uploads(), Strings{"GAME.ZIP"});
      EXPECT_EQ(read_file(uploads_dir() + "/GAME.ZIP"), "archive made by pkzip.exe");
      EXPECT_EQ(listed_name(), "GAME.ZIP");
      EXPECT_FALSE(host_exists(board("VELMORO.JNL")));
      EXPECT_EQ(read_file(board("uplist.bbs")).size(), 3u + 176u) << "one record, renamed in place";
    }
  }
}

// A journal this program did not write settles nothing: the start ends with an error and
// every file of the upload directory and the list stays as it was.
TEST_F(ConversionTest, ADamagedJournalEndsTheStartAndTouchesNothing) {
  const std::pair<const char*, std::string> journals[] = {
      {"name reaching out", "PACKED\nUPLOADS\\\n..\\VELMORO.CFG\nGAME.ARJ\nGAME.ZIP\n"},
      {"archive reaching out", "PACKING\nUPLOADS\\\nGAME.ARJ\nGAME.ARJ\n..\\UPLIST.BBS\n"},
      {"unknown stage", "DONE\nUPLOADS\\\nGAME.ARJ\nGAME.ARJ\nGAME.ZIP\n"},
      {"line missing", "PACKED\nUPLOADS\\\nGAME.ARJ\nGAME.ZIP\n"},
      {"control byte in the directory", "PACKED\nUP\x1bLOADS\\\nGAME.ARJ\nGAME.ARJ\nGAME.ZIP\n"},
      {"oversized", "PACKED\n" + std::string(2000, 'A') + "\\\nGAME.ARJ\nGAME.ARJ\nGAME.ZIP\n"},
      {"empty", ""},
  };
  for (const auto& [what, bytes] : journals) {
    SCOPED_TRACE(what);
    start_with("C", "GAME.ARJ");
    add_upload("GAME.ZIP", "another upload");
    write_file(board("VELMORO.JNL"), bytes);
    std::string list = read_file(board("uplist.bbs"));
    std::string cfg = read_file(board("velmoro.cfg"));
    EXPECT_EQ(ends_run([] { settle_earlier_conversion(); }), 1);
    EXPECT_EQ(row(1), "ERROR: VELMORO.JNL is damaged!");
    EXPECT_EQ(uploads(), (Strings{"GAME.ARJ", "GAME.ZIP"}));
    EXPECT_EQ(read_file(upload("GAME.ARJ")), ORIGINAL);
    EXPECT_EQ(read_file(upload("GAME.ZIP")), "another upload");
    EXPECT_EQ(read_file(board("uplist.bbs")), list);
    EXPECT_EQ(read_file(board("velmoro.cfg")), cfg);
    EXPECT_EQ(read_file(board("VELMORO.JNL")), bytes) << "kept for the operator";
  }
}
