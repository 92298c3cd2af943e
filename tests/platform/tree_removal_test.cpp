// Removing a directory's contents: any depth, any modes, never outside the directory.
#include "platform/tree_removal.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/support/test_support.hpp"

namespace fs = std::filesystem;

namespace {

class TreeRemovalTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // Whatever a failed case leaves must not defeat the temporary directory's removal.
    remove_directory_contents(dir_.path());
  }
  TempDir dir_;
};

}  // namespace

TEST_F(TreeRemovalTest, RemovesEveryDepthAndMode) {
  std::string work = dir_.at("WORK");
  fs::create_directories(work);
  write_file(work + "/.hidden", "");
  write_file(work + "/PLAIN.TXT", "x");
  write_file(work + "/READONLY.TXT", "x");
  chmod((work + "/READONLY.TXT").c_str(), 0);
  write_file(work + "/SHUT/INNER/FILE.TXT", "x");
  chmod((work + "/SHUT/INNER").c_str(), 0);
  chmod((work + "/SHUT").c_str(), 0);
  make_deep_tree(work, 1500, 0);
  ASSERT_EQ(mkfifo((work + "/FIFO").c_str(), 0600), 0);
  chmod(work.c_str(), 0500);

  EXPECT_TRUE(remove_directory_contents(work));
  EXPECT_TRUE(list_dir(work).empty());
}

TEST_F(TreeRemovalTest, NeverFollowsALinkOutOfTheDirectory) {
  std::string board = dir_.at("BOARD");
  write_file(board + "/USERS.TXT", "SYSOP|255|255\r\n");
  write_file(board + "/SUB/UPLIST.BBS", "list");
  chmod((board + "/SUB").c_str(), 0500);
  std::vector<std::string> before = tree_snapshot(board);
  std::string work = dir_.at("WORK");
  fs::create_directories(work + "/DEEP");
  fs::create_symlink(board, work + "/BOARD_LINK");
  fs::create_symlink(board + "/SUB", work + "/DEEP/SUB_LINK");
  fs::create_symlink(board + "/USERS.TXT", work + "/USERS.TXT");
  fs::create_hard_link(board + "/USERS.TXT", work + "/DEEP/HARD.TXT");

  EXPECT_TRUE(remove_directory_contents(work));
  EXPECT_TRUE(list_dir(work).empty());
  EXPECT_EQ(tree_snapshot(board), before);
  EXPECT_EQ(fs::status(board + "/SUB").permissions() & fs::perms::all, fs::perms(0500));
}

TEST_F(TreeRemovalTest, ADirectoryThatIsALinkOrMissingIsNotTouched) {
  std::string board = dir_.at("BOARD");
  write_file(board + "/USERS.TXT", "users");
  fs::create_symlink(board, dir_.at("LINK"));
  EXPECT_FALSE(remove_directory_contents(dir_.at("LINK")));
  EXPECT_FALSE(remove_directory_contents(dir_.at("MISSING")));
  EXPECT_EQ(read_file(board + "/USERS.TXT"), "users");
}
