// Editing an unpacked archive before it is packed again: REMOVE.DAT, the board's advert
// file, and the archive comment.
#include <algorithm>
#include <filesystem>

#include "common/config.hpp"
#include "platform/ascii_case.hpp"
#include "platform/screen.hpp"
#include "tests/support/checks_fixture.hpp"
#include "tests/support/test_support.hpp"
#include "velmoro/archive/advert_file.hpp"
#include "velmoro/archive/comments.hpp"
#include "velmoro/archive/remove_list.hpp"
#include "velmoro/driver/config_load.hpp"
#include "velmoro/state/run_state.hpp"
#include "velmoro/tools/redirection.hpp"

namespace fs = std::filesystem;

namespace {

using Strings = std::vector<std::string>;

constexpr const char* ORIGINAL = "original upload";

class EditingTest : public CheckTest {
 public:
  // A fresh start with the conversion letter and one upload of the kind in UPLOADS.
  void start_with(const std::string& letter, const std::string& upload, int16_t kind) {
    clear_board();
    settings().conversion_letter = letter;
    start();
    select_conversion_target();
    add_upload(upload, ORIGINAL);
    run_state.archive_kind = kind;
  }
  void clear_board() {
    run_state = RunState{};
    screen_reset();
    for (const char* dir : {"UPLOADS", "FAILED"}) {
      fs::remove_all(board(dir));
      fs::create_directories(board(dir));
    }
    for (const char* file : {"calls", "codes", "velmoro.slm", "velmoro.log"}) {
      fs::remove(board(file));
    }
    for (const auto& entry : fs::directory_iterator(dir_.path())) {
      std::string name = entry.path().filename().string();
      if (name.starts_with("count.") || name.starts_with("makes.") || name.starts_with("files.")) {
        fs::remove(entry.path());
      }
    }
  }
  std::vector<std::string> members() const { return list_dir(board("WORK")); }
  std::vector<std::string> calls() const { return fake_tool_calls(dir_.path()); }
  std::string up() const { return run_state.upload_dir; }
};

}  // namespace

TEST_F(EditingTest, RemoveDatEntriesMatchMemberNamesAnywhereUntilEnd) {
  const std::pair<const char*, Strings> cases[] = {
      {"ADVERT\r\nEND\r\n", {"BBSADVRT.TXT", "README.DOC", "SUB"}},
      {"advert end", {"BBSADVRT.TXT", "README.DOC", "SUB"}},
      {".TXT", {"README.DOC", "SUB"}},
      {"END ADVERT", {"ADVERT.TXT", "BBSADVRT.TXT", "README.DOC", "SUB"}},
      {"NOTHING End ADVERT", {"ADVERT.TXT", "BBSADVRT.TXT", "README.DOC", "SUB"}},
      {"XXXXXXXXXXXXXADVERT END", {"ADVERT.TXT", "BBSADVRT.TXT", "README.DOC", "SUB"}},
      {"INNER HIDDEN END", {"ADVERT.TXT", "BBSADVRT.TXT", "README.DOC", "SUB"}},
  };
  for (const auto& [list, left] : cases) {
    SCOPED_TRACE(list);
    settings().mail_reports = "Y";
    start_with("C", "GAME.ZIP", KIND_ZIP);
    write_file(board("remove.dat"), list);
    for (const char* member : {"ADVERT.TXT", "BBSADVRT.TXT", "README.DOC", ".HIDDEN", "SUB/INNER.TXT"}) {
      write_file(work(member), "member");
    }
    apply_remove_list("GAME.ZIP");
    Strings expected = left;
    expected.insert(expected.begin(), ".HIDDEN");
    EXPECT_EQ(members(), expected);
    EXPECT_TRUE(host_exists(work("SUB/INNER.TXT")));
    bool removed = left.size() < 4;
    EXPECT_EQ(run_state.archive_modified, removed);
    EXPECT_EQ(report(),
              removed ? report_line(R"(\whOne or more files removed from archive per REMOVE.DAT.\no)")
                      : "");
    EXPECT_EQ(list_dir(uploads_dir()), Strings{"GAME.ZIP"})
        << "the upload stays until a re-packed archive replaces it";
    EXPECT_EQ(run_state.forced_delete, 0) << "a removed member is no failed upload";
    EXPECT_EQ(status_text(), "File removal checking done.");
  }
}

TEST_F(EditingTest, RemoveListErrorsEndTheRun) {
  start_with("C", "GAME.ZIP", KIND_ZIP);
  write_file(board("remove.dat"), "ADVERT END");
  write_file(work("ADVERT.TXT"), "member");
  fs::permissions(work("ADVERT.TXT"), fs::perms::owner_read);
  EXPECT_EQ(ends_run([] { apply_remove_list("GAME.ZIP"); }), 1);
  EXPECT_EQ(row(1), "ERROR: Could not delete rejected file!");
  EXPECT_EQ(cursor_row(), 3);

  start_with("C", "GAME.ZIP", KIND_ZIP);
  fs::remove(board("remove.dat"));
  EXPECT_EQ(ends_run([] { apply_remove_list("GAME.ZIP"); }), 1);
  EXPECT_EQ(row(1), "ERROR: Could not find REMOVE.DAT!");
  EXPECT_EQ(attr(1, 1), 0x8C);
  EXPECT_EQ(cursor_row(), 8);
  EXPECT_EQ(log_text(), "ERROR: Could not find REMOVE.DAT!\r\n");
}

TEST_F(EditingTest, TheAdvertFileIsCopiedAmongTheMembers) {
  const std::tuple<const char*, const char*, Strings> cases[] = {
      {"ADVERT.TXT", "A", {}},
      {"ADVERT.TXT", "B", {"GAME.ZIP"}},
      {"AD&$(X).TXT", "A", {}},
  };
  for (const auto& [added, action, kept] : cases) {
    SCOPED_TRACE(std::string(added) + action);
    settings().mail_reports = "Y";
    settings().added_file = added;
    settings().failed_action = action;
    write_file(board(added), "our board");
    start_with("C", "GAME.ZIP", KIND_ZIP);
    add_advert_file("GAME.ZIP");
    EXPECT_EQ(read_file(work(added)), "our board");
    EXPECT_EQ(run_state.archive_modified, 1);
    EXPECT_EQ(list_dir(board("FAILED")), kept) << "with B a copy of the upload as it came";
    EXPECT_EQ(list_dir(uploads_dir()), Strings{"GAME.ZIP"});
    EXPECT_EQ(report(), report_line(std::string(R"(\wh)") + added +
                                    R"( was successfully added to archive.\no)"));
    EXPECT_EQ(status_text(), "File added to archive.");
    EXPECT_EQ(run_state.output_redirected, 1) << "the conversion that follows restores it";
  }
  settings().added_file = "MISSING.TXT";
  start_with("C", "GAME.ZIP", KIND_ZIP);
  add_advert_file("GAME.ZIP");
  EXPECT_EQ(run_state.archive_modified, 1) << "a failed copy is not noticed";
}

TEST_F(EditingTest, TheAdvertCopyNeverWritesThroughANameAnArchiveLeft) {
  const std::string users = "SYSOP|255|255\r\nJOHN DOE|20|20\r\n";
  write_file(board("users.txt"), users);
  write_file(board("BBSADVRT.TXT"), "our board");
  settings().added_file = "BBSADVRT.TXT";
  settings().failed_action = "A";
  for (bool hard : {false, true}) {
    SCOPED_TRACE(hard ? "hard link" : "symlink");
    start_with("C", "GAME.ZIP", KIND_ZIP);
    if (hard) {
      fs::create_hard_link(board("users.txt"), work("BBSADVRT.TXT"));
    } else {
      fs::create_symlink(board("users.txt"), work("BBSADVRT.TXT"));
    }
    add_advert_file("GAME.ZIP");
    restore_tool_output();
    EXPECT_EQ(read_file(board("users.txt")), users);
    EXPECT_FALSE(fs::is_symlink(work("BBSADVRT.TXT")));
    EXPECT_EQ(read_file(work("BBSADVRT.TXT")), "our board");
  }
}

// The comment commands per conversion letter, upload kind and comment mode. {P} is the
// upload's path, {U} the upload directory.
struct CommentCase {
  const char* letter;
  const char* upload;
  int16_t kind;
  const char* mode;
  const char* call;  // "" when nothing runs
  bool repacked = false;  // its members changed, so it was re-packed in its own format
};

const CommentCase COMMENT_CASES[] = {
    {"H", "GAME.ZIP", KIND_ZIP, "B", "recom.exe|-s|comment.dat|{P}"},
    {"H", "GAME.ZIP", KIND_ZIP, "A", "recom.exe|{P}"},
    {"H", "GAME.ARJ", KIND_ARJ, "B", "arj.exe|c|-y|{P}|-zcomment.dat"},
    {"H", "GAME.ARJ", KIND_ARJ, "a", "arj.exe|c|-y|{P}|-zNUL"},
    {"H", "GAME.LZH", KIND_LZH, "B", ""},
    {"H", "GAME.EXE", KIND_ARJ, "B", "arj.exe|c|-y|{U}GAME.ARJ|-zcomment.dat", true},
    {"A", "GAME.ZIP", KIND_ZIP, "B", "arj.exe|c|-y|{U}GAME.ARJ|-zcomment.dat"},
    {"C", "GAME.ARJ", KIND_ARJ, "A", "recom.exe|{U}GAME.ZIP"},
    {"B", "GAME.ZIP", KIND_ZIP, "B", ""},
};

TEST_F(EditingTest, CommentCommandsPerFormatAndMode) {
  install_fake_tool(board("tools"), "recom.exe");
  for (const CommentCase& c : COMMENT_CASES) {
    SCOPED_TRACE(std::string(c.letter) + c.upload + c.mode);
    settings().mail_reports = "Y";
    settings().comment_mode = c.mode;
    start_with(c.letter, c.upload, c.kind);
    run_state.archive_modified = c.repacked;
    std::string path = up() + c.upload;
    process_comments(path, c.upload);
    std::string expected = c.call;
    if (expected.empty()) {
      EXPECT_TRUE(calls().empty());
      EXPECT_EQ(report(), "");
      EXPECT_EQ(status_text(), "Temporary directory cleared.") << "no status text of its own";
      continue;
    }
    for (auto [mark, text] : {std::pair{"{P}", path}, std::pair{"{U}", up()}}) {
      if (expected.find(mark) != std::string::npos) expected.replace(expected.find(mark), 3, text);
    }
    EXPECT_EQ(calls(), Strings{board("tools/") + expected});
    bool strips = lower_ascii(c.mode) == "a";
    EXPECT_EQ(report(), report_line(strips ? R"(\whZIP/ARJ comment has been removed.\no)"
                                           : R"(\whZIP/ARJ comment has been added/replaced.\no)"));
    EXPECT_EQ(status_text(), "Comment addition done.");
    EXPECT_EQ(run_state.output_redirected, 0);
  }
}

TEST_F(EditingTest, AFailingCommentToolIsReportedAndOneThatCannotStartEndsTheRun) {
  install_fake_tool(board("tools"), "recom.exe");
  settings().mail_reports = "Y";
  settings().comment_mode = "B";
  start_with("H", "GAME.ZIP", KIND_ZIP);
  script_fake_tool(dir_.path(), "recom.exe", {"3"});
  process_comments(up() + "GAME.ZIP", "GAME.ZIP");
  EXPECT_EQ(report(), report_line(R"(\lrZIP/ARJ commenting process failed.\no)"));
  EXPECT_EQ(list_dir(uploads_dir()), Strings{"GAME.ZIP"}) << "the upload does not fail";

  fs::remove(board("tools/recom.exe"));
  EXPECT_EQ(ends_run([&] { process_comments(up() + "GAME.ZIP", "GAME.ZIP"); }), 1);
  EXPECT_EQ(row(1), "ERROR: Execution of RECOM.EXE failed!");
}

// Whole runs without a conversion target: a changed archive is re-packed in its own format,
// and one whose re-packing fails goes to the holding directory as it came.
TEST_F(EditingTest, WithoutConversionAChangedArchiveIsNeverLost) {
  const std::tuple<const char*, const char*, const char*, const char*> cases[] = {
      // packer status, remove list, added file, expected final word in the log
      {"0", "ADVERT END", "NONE", "Final-OK"},
      {"14", "ADVERT END", "NONE", "Final-MOVED"},
      {"0", "END", "OURAD.TXT", "Final-OK"},
      {"14", "END", "OURAD.TXT", "Final-MOVED"},
  };
  for (const char* tool : {"scan.exe", "pkunzip.exe"}) install_fake_tool(board("tools"), tool);
  for (const auto& [code, remove_list, added, verdict] : cases) {
    SCOPED_TRACE(std::string(code) + remove_list + added);
    Config& c = settings();
    c.conversion_letter = "H";
    c.scanner_path = board("tools/scan.exe");
    c.scanner_params = "NONE";
    c.added_file = added;
    c.failed_action = "B";
    clear_board();
    write_config();
    add_upload("GAME.ZIP", ORIGINAL);
    write_file(board("OURAD.TXT"), "our board");
    write_file(board("remove.dat"), remove_list);
    script_fake_tool_files(dir_.path(), "pkunzip.exe", {{"ADVERT.TXT", "ad"}, {"GAME.EXE", "x"}});
    script_fake_tool_makes(dir_.path(), "pkzip.exe", 2);
    script_fake_tool(dir_.path(), "pkzip.exe", {code});
    write_file(board("uplist.bbs"), std::string("\1\0\0", 3) + "GAME.ZIP" + std::string(168, '\0'));

    EXPECT_EQ(run_velmoro({"C", uploads_dir()}), 0);
    bool packed = std::string(code) == "0";
    std::string pkzip = board("tools/pkzip.exe") + "|-ex|" + uploads_dir() + "\\GAME.ZIP|" +
                        config.work_dir + "\\*.*";
    Strings made = calls();
    EXPECT_NE(std::find(made.begin(), made.end(), pkzip), made.end());
    if (packed) {
      EXPECT_EQ(list_dir(uploads_dir()), Strings{"GAME.ZIP"});
      EXPECT_EQ(read_file(uploads_dir() + "/GAME.ZIP"), "archive made by pkzip.exe");
      EXPECT_EQ(row(6).substr(41), "SKIPPED" + std::string(21, ' ') + "OK");
    } else {
      EXPECT_TRUE(list_dir(uploads_dir()).empty());
      EXPECT_EQ(read_file(board("FAILED/GAME.ZIP")), ORIGINAL);
      EXPECT_EQ(row(6).substr(42), "FAILED" + std::string(19, ' ') + "FAILED");
    }
    EXPECT_NE(log_text().find(verdict), std::string::npos) << log_text();
  }
}
