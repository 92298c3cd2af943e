// The platform's whole-file rewrite: the new bytes or the old, the old file's mode kept, a
// link kept and its file rewritten, and nothing left beside the file when it is called off
// or cannot be done.
#include "platform/replace_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "tests/support/test_support.hpp"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ReplaceFile, RewritesWholeKeepingModeAndLinks) {
  TempDir dir;
  write_file(dir.at("users.txt"), "A LONGER OLD CONTENT\r\n");
  fs::permissions(dir.at("users.txt"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink(dir.at("users.txt"), dir.at("link.txt"));
  std::string problem;
  ASSERT_TRUE(replace_file(dir.at("link.txt"), "NEW\r\n", problem)) << problem;
  EXPECT_TRUE(fs::is_symlink(dir.at("link.txt")));
  EXPECT_EQ(read_file(dir.at("users.txt")), "NEW\r\n");
  struct stat info;
  ASSERT_EQ(stat(dir.at("users.txt").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  // A file that is not there yet is made.
  ASSERT_TRUE(replace_file(dir.at("fresh.txt"), "", problem)) << problem;
  EXPECT_EQ(read_file(dir.at("fresh.txt")), "");
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"fresh.txt", "link.txt", "users.txt"}));
}

TEST(ReplaceFile, WhatCannotBeDoneLeavesEverythingAsItWas) {
  TempDir dir;
  write_file(dir.at("users.txt"), "OLD\r\n");
  fs::create_symlink(dir.at("missing/users.txt"), dir.at("dangling.txt"));
  struct Case {
    const char* what;
    std::string path;
    ReplaceCalledOff called_off;
  } cases[] = {
      {"called off before the rename", dir.at("users.txt"), [] { return true; }},
      {"a link that points nowhere", dir.at("dangling.txt"), {}},
      {"a directory that is not there", dir.at("missing/new.txt"), {}},
  };
  for (const Case& c : cases) {
    std::string problem;
    EXPECT_FALSE(replace_file(c.path, "NEW\r\n", problem, c.called_off)) << c.what;
    EXPECT_FALSE(problem.empty()) << c.what;
    EXPECT_EQ(read_file(dir.at("users.txt")), "OLD\r\n") << c.what;
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"dangling.txt", "users.txt"})) << c.what;
  }
  EXPECT_FALSE(can_replace_file(dir.at("dangling.txt")));
  EXPECT_FALSE(can_replace_file(dir.at("missing/new.txt")));
  EXPECT_TRUE(can_replace_file(dir.at("users.txt")));
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"dangling.txt", "users.txt"}));
}

}  // namespace
