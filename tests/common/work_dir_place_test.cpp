// Where velmoro's work directory may lie: refused places end the run before anything is
// touched; velmoro's own leftovers are cleared at any depth.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>

#include "common/config.hpp"
#include "common/work_dir_place.hpp"
#include "platform/path_identity.hpp"
#include "tests/support/board_fixture.hpp"
#include "tests/support/test_support.hpp"
#include "velmoro/state/run_state.hpp"

namespace fs = std::filesystem;

namespace {

const std::string USERS = "SYSOP|255|255\r\nJOHN DOE|20|20\r\n";

class WorkDirPlaceTest : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    add_upload("ONE.ZIP", "the caller's upload");
    write_file(board("users.txt"), USERS);
    write_file(board("UPLIST.BBS"), std::string("\x01\0\0", 3) + "OLD.ZIP");
    write_file(board("FAILED/HELD.ZIP"), "held upload");
    fs::create_symlink(board("tools"), board("TOOLS_LINK"));
  }
  // Every file of the board with its bytes; the log and the lock file are the run's own.
  std::vector<std::string> board_files() const {
    return tree_snapshot(dir_.path(), {"velmoro.log", "VELMORO.LCK", "velmoro.lck"});
  }
  void use_work_dir(const std::string& work_dir) {
    settings().work_dir = work_dir;
    write_config();
  }
  // Runs velmoro on the board, standard error captured.
  int run_board(std::string& err) {
    ::testing::internal::CaptureStderr();
    int code = run_velmoro({"C", uploads_dir()});
    err = ::testing::internal::GetCapturedStderr();
    return code;
  }
};

struct RefusedPlace {
  const char* work_dir;  // relative to the board's directory
  const char* refusal;   // what follows "ERROR: The work directory "
};

const RefusedPlace REFUSED_PLACES[] = {
    {".", "overlaps the board's directory!"},
    {"..", "overlaps the board's directory!"},
    {"UPLOADS/..", "overlaps the board's directory!"},
    {"UPLOADS", "overlaps the upload directory!"},
    {"uploads", "overlaps the upload directory!"},
    {"UPLOADS/WORK", "overlaps the upload directory!"},
    {"FAILED/../uploads/NEW/WORK", "overlaps the upload directory!"},
    {"FAILED", "overlaps the holding directory!"},
    {"FAILED/WORK", "overlaps the holding directory!"},
    {"tools", "overlaps ARJ's directory!"},
    {"TOOLS_LINK/WORK", "overlaps ARJ's directory!"},
};

}  // namespace

TEST_F(WorkDirPlaceTest, AWorkDirectoryOnABoardPlaceIsRefusedAndNothingIsTouched) {
  for (const RefusedPlace& c : REFUSED_PLACES) {
    SCOPED_TRACE(c.work_dir);
    run_state = RunState{};
    fs::remove(board("velmoro.log"));
    use_work_dir(board(c.work_dir));
    std::vector<std::string> before = board_files();
    std::string err;
    EXPECT_EQ(run_board(err), 1);
    std::string line = std::string("ERROR: The work directory ") + c.refusal;
    EXPECT_EQ(log_text().rfind(line, 0), 0u) << log_text();
    EXPECT_NE(err.find(line), std::string::npos) << err;
    EXPECT_NE(err.find(board(c.work_dir)), std::string::npos) << "the message names it";
    EXPECT_EQ(row(1), line);
    EXPECT_EQ(board_files(), before);
    EXPECT_TRUE(fake_tool_calls(dir_.path()).empty()) << "no tool ran";
  }
}

TEST_F(WorkDirPlaceTest, AnExistingDirectoryVelmoroDidNotMakeIsRefusedUnlessEmpty) {
  write_file(board("WORK/NOTES.TXT"), "the operator's notes");
  fs::create_directories(board("WORK/SUB"));
  write_file(board("WORK/SUB/MORE.TXT"), "more");
  use_work_dir(board("WORK"));
  std::vector<std::string> before = board_files();
  std::string err;
  EXPECT_EQ(run_board(err), 1);
  const std::string line = "ERROR: The work directory holds files velmoro did not put there!";
  EXPECT_EQ(log_text().rfind(line, 0), 0u) << log_text();
  EXPECT_NE(err.find(line), std::string::npos) << err;
  EXPECT_EQ(board_files(), before);

  // A mark vouches for the directory it was written for, never a later one of that name.
  fs::rename(board("WORK"), board("NOTES"));
  fs::create_directories(board("WORK"));
  ASSERT_TRUE(mark_work_dir(board("WORK")));
  fs::remove(board("WORK"));
  fs::rename(board("NOTES"), board("WORK"));
  before = board_files();
  EXPECT_EQ(run_board(err), 1);
  EXPECT_NE(err.find(line), std::string::npos) << err;
  EXPECT_EQ(board_files(), before);

  fs::create_directories(board("ELSEWHERE"));
  fs::create_symlink(board("ELSEWHERE"), board("WORK_LINK"));
  use_work_dir(board("WORK_LINK"));
  EXPECT_EQ(run_board(err), 1);
  EXPECT_NE(err.find("ERROR: The work directory is not a directory velmoro can use!"),
            std::string::npos) << err;
  EXPECT_TRUE(host_exists(board("ELSEWHERE")));

  fs::create_directories(board("EMPTY"));
  run_state = RunState{};
  use_work_dir(board("EMPTY"));
  EXPECT_EQ(run_board(err), 0) << err;
  EXPECT_EQ(fake_tool_calls(dir_.path()).size(), 1u) << "the upload was tested";
  EXPECT_FALSE(host_exists(board("EMPTY"))) << "a directory velmoro took is removed after the run";
  EXPECT_FALSE(host_exists(work_dir_mark_path(board("EMPTY")))) << "and its mark with it";
}

TEST_F(WorkDirPlaceTest, AKilledRunsLeftoversAreClearedAtAnyDepthAndTheRunGoesOn) {
  write_file(board("WORK/OLD.TXT"), "left by a killed run");
  ASSERT_TRUE(mark_work_dir(board("WORK")));
  write_file(board("WORK/SHUT/INNER.TXT"), "x");
  fs::permissions(board("WORK/SHUT"), fs::perms::none);
  make_deep_tree(board("WORK"), 1500, 0);
  fs::create_symlink(board("users.txt"), board("WORK/USERS.TXT"));
  std::string err;
  use_work_dir(board("WORK"));
  EXPECT_EQ(run_board(err), 0) << err << log_text();
  EXPECT_EQ(fake_tool_calls(dir_.path()).size(), 1u) << "the upload was tested";
  EXPECT_FALSE(host_exists(board("WORK")));
  EXPECT_FALSE(host_exists(work_dir_mark_path(board("WORK"))));
  EXPECT_EQ(read_file(board("users.txt")), USERS);
  EXPECT_EQ(read_file(uploads_dir() + "/ONE.ZIP"), "the caller's upload");
}

TEST_F(WorkDirPlaceTest, WhatAnUnpackerLeavesAtAnyDepthNeverHarmsTheNextUpload) {
  // Far below the 512 levels a clean-up by recursion would stop at; the fake tool makes
  // its members by path, which holds about a thousand such levels.
  std::string deep;
  for (int i = 0; i < 1000; ++i) deep += "d/";
  script_fake_tool_files(dir_.path(), "pkunzip.exe", {{deep + "DEEP.TXT", "deep"}, {"README.TXT", "x"}});
  settings().conversion_letter = "C";  // so that every upload is unpacked
  add_upload("TWO.ZIP", "the second upload");
  use_work_dir(board("WORK"));
  std::string err;
  EXPECT_EQ(run_board(err), 0) << err << log_text();
  EXPECT_EQ(fake_tool_calls(dir_.path()).size(), 2u) << "both uploads were unpacked";
  EXPECT_EQ(log_text().find("ERROR"), std::string::npos) << log_text();
  EXPECT_FALSE(host_exists(board("WORK")));
  EXPECT_EQ(list_dir(uploads_dir()), (std::vector<std::string>{"ONE.ZIP", "TWO.ZIP"}));
}

TEST(WorkDirPlaces, APathIsWithinItselfAndItsParentsOnly) {
  const struct {
    const char* inner;
    const char* outer;
    bool within;
  } cases[] = {
      {"/srv/bbs", "/srv/bbs", true},      {"/srv/bbs/WORK", "/srv/bbs", true},
      {"/srv/bbs/WORK", "/srv/bbs/", true}, {"/srv/BBS/work", "/srv/bbs", true},
      {"/srv/bbs2", "/srv/bbs", false},    {"/srv", "/srv/bbs", false},
      {"/srv/bbs", "/", true},             {"/srvx", "/srv", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(host_path_within(c.inner, c.outer), c.within) << c.inner << " in " << c.outer;
  }
}

TEST(WorkDirPlaces, ResolvingFollowsLinksDotsAndTheMissingTail) {
  TempDir dir;
  fs::create_directories(dir.at("REAL/SUB"));
  fs::create_symlink(dir.at("REAL"), dir.at("LINK"));
  std::string real = fs::canonical(dir.path()).string();
  struct Case {
    const char* path;
    std::string resolved;
  } cases[] = {
      {"LINK/SUB", real + "/REAL/SUB"},
      {"link\\sub", real + "/REAL/SUB"},  // DOS case and separators
      {"LINK/NEW/../SUB/./X", real + "/REAL/SUB/X"},
      {"NEW/../LINK/NEW2", real + "/REAL/NEW2"},
  };
  // Resolved one by one, and through one record of resolved paths with every path asked
  // twice, as a check that names one directory for many tools does.
  ResolvedPaths resolved;
  for (int pass = 0; pass < 2; ++pass) {
    for (const Case& c : cases) {
      EXPECT_EQ(resolved_host_path(dir.at(c.path)), c.resolved) << c.path;
      EXPECT_EQ(resolved_host_path(dir.at(c.path), resolved), c.resolved) << c.path << " pass " << pass;
    }
  }
  EXPECT_EQ(resolved.size(), std::size(cases));
}
