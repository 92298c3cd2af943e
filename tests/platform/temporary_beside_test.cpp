// The fresh file written beside its target and renamed over it: the mode it is given, and
// nothing of it left when it is called off or discarded.
#include "platform/temporary_beside.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/write_all.hpp"
#include "tests/support/test_support.hpp"

namespace fs = std::filesystem;

namespace {

unsigned mode_of(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
}

TEST(TemporaryBeside, TheNewFileTakesTheModeAskedFor) {
  mode_t old_mask = umask(022);
  struct Case {
    const char* what;
    bool target_exists;
    BesideMode mode;
    unsigned expected;
  } cases[] = {
      {"usual, over a file", true, BesideMode::USUAL, 0644},
      {"usual, a new file", false, BesideMode::USUAL, 0644},
      {"the target's", true, BesideMode::OF_TARGET, 0640},
      {"the target's, when there is none", false, BesideMode::OF_TARGET, 0600},
      {"private, over a file", true, BesideMode::PRIVATE, 0600},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::string target = dir.at("GAME.ZOO");
    if (c.target_exists) {
      write_file(target, "OLD");
      chmod(target.c_str(), 0640);
    }
    TemporaryBeside file;
    ASSERT_TRUE(open_temporary_beside(target, c.mode, file)) << c.what;
    ASSERT_TRUE(write_all(file.fd, "NEW")) << c.what;
    EXPECT_EQ(finish_temporary_beside(file, {}), BesideEnd::DONE) << c.what;
    EXPECT_EQ(read_file(target), "NEW") << c.what;
    EXPECT_EQ(mode_of(target), c.expected) << c.what;
    EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"GAME.ZOO"}) << c.what;
  }
  umask(old_mask);
}

TEST(TemporaryBeside, CalledOffOrDiscardedLeavesTheTargetAndNothingBeside) {
  TempDir dir;
  std::string target = dir.at("GAME.ZIP");
  write_file(target, "OLD");
  for (bool discarded : {false, true}) {
    SCOPED_TRACE(discarded ? "discarded" : "called off");
    TemporaryBeside file;
    ASSERT_TRUE(open_temporary_beside(target, BesideMode::OF_TARGET, file));
    ASSERT_TRUE(write_all(file.fd, "NEW"));
    if (discarded) {
      discard_temporary_beside(file);
    } else {
      EXPECT_EQ(finish_temporary_beside(file, [] { return true; }), BesideEnd::CALLED_OFF);
    }
    EXPECT_EQ(read_file(target), "OLD");
    EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"GAME.ZIP"});
  }
  TemporaryBeside nowhere;
  EXPECT_FALSE(open_temporary_beside(dir.at("missing/GAME.ZIP"), BesideMode::USUAL, nowhere));
}

}  // namespace
