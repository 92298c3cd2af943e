// Putting a complete file in place of another by exchanging their names: the target names
// the new bytes, the old file is gone from the directory but never written to (a second
// link to it keeps the old bytes), and a missing target is simply made.
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/swap_into_place.hpp"
#include "tests/test_support.hpp"

TEST(SwapIntoPlace, TheTargetNamesTheNewFileAndTheOldIsLeftUntouchedThenGone) {
  struct Case {
    const char* what;
    bool target_exists;
  } cases[] = {{"over an existing file", true}, {"where there is none", false}};
  for (const Case& c : cases) {
    TempDir dir;
    std::string target = dir.at("GAME.ZIP"), temporary = dir.at(".velmoro-GAME.ZIP-x"), kept = dir.at("kept");
    if (c.target_exists) {
      write_file(target, "old bytes");
      ASSERT_EQ(link(target.c_str(), kept.c_str()), 0);
    }
    write_file(temporary, "new bytes");
    EXPECT_TRUE(swap_into_place(temporary, target)) << c.what;
    EXPECT_EQ(read_file(target), "new bytes") << c.what;
    std::vector<std::string> left = c.target_exists ? std::vector<std::string>{"GAME.ZIP", "kept"}
                                                    : std::vector<std::string>{"GAME.ZIP"};
    EXPECT_EQ(list_dir(dir.path()), left) << c.what;
    if (c.target_exists) {
      EXPECT_EQ(read_file(kept), "old bytes") << c.what;
    }
  }
}

// A temporary that is not there moves nothing: the target stays as it was.
TEST(SwapIntoPlace, AMissingTemporaryLeavesTheTarget) {
  TempDir dir;
  write_file(dir.at("GAME.ZIP"), "old bytes");
  EXPECT_FALSE(swap_into_place(dir.at(".velmoro-none"), dir.at("GAME.ZIP")));
  EXPECT_EQ(read_file(dir.at("GAME.ZIP")), "old bytes");
  EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"GAME.ZIP"});
}
