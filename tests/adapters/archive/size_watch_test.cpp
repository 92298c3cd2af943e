// The size watch of the safe unpacking: the cheap walks that tell whether the tree has
// grown over the limits, and the watch stopping a tool that keeps writing while it runs,
// whether it makes too many files or too many bytes.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "adapters/archive/private_tree.hpp"
#include "adapters/archive/safe_extract.hpp"
#include "adapters/common/outcome.hpp"
#include "adapters/common/settings.hpp"
#include "tests/support/adapters_support.hpp"
#include "tests/support/test_support.hpp"

using namespace adapters;

namespace fs = std::filesystem;

TEST(SizeWatch, TheWalkCountsEveryEntryAndTheBytesOfRegularFiles) {
  TempDir dir;
  write_file(dir.at("tree/a/f1"), std::string(10, 'x'));
  write_file(dir.at("tree/a/b/f2"), std::string(20, 'y'));
  fs::create_symlink("/etc/passwd", dir.at("tree/a/b/link"));  // counted, never followed
  // Five entries (a, a/b, a/f1, a/b/f2, a/b/link), 30 bytes.
  struct Case {
    long long entries;
    long long bytes;
    bool exceeds;
  } cases[] = {{5, 30, false}, {4, 30, true}, {5, 29, true}, {1000, 1000, false}, {0, 0, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(tree_exceeds(dir.at("tree"), {c.entries, c.bytes}), c.exceeds) << c.entries << " " << c.bytes;
  }
  EXPECT_FALSE(tree_exceeds(dir.at("missing"), {0, 0}));
  for (const Case& c : cases) {
    EXPECT_EQ(tree_entries_exceed(dir.at("tree"), c.entries), c.entries < 5) << c.entries;
  }
}

TEST(SizeWatch, AToolThatKeepsWritingIsStoppedWhileItRuns) {
  const std::string shell = "/bin/sh";
  if (!have_program(shell)) GTEST_SKIP() << shell << " is not installed";
  AdapterSettings saved = adapter_settings;
  adapter_settings.max_members = 20;
  adapter_settings.time_limit = 30;  // the time limit would give Outcome::FAILED
  TempDir dir;
  write_file(dir.at("target/.keep"), "");
  const ToolCode codes[] = {{0, 0, Outcome::OK}};
  UnpackCall call = [&](const std::string& into) {
    return make_tool_call(shell, {"-c", "i=0; while :; do : > \"$1/f$i\"; i=$((i+1)); sleep 0.01; done", "sh", into});
  };
  EXPECT_EQ(unpack_safely(call, codes, dir.at("target"), {}), Outcome::DAMAGED);
  EXPECT_EQ(tree_of(dir.at("target")), std::vector<std::string>{".keep"});
  adapter_settings = saved;
}

// The watch looks at the bytes every few walks, and at once when the file system's free
// space has shrunk by more than the limit: a tool writing file after file is stopped long
// before its time limit, also while other programs free space beside it (as the other
// tests do when they run in parallel).
TEST(SizeWatch, AToolWritingPastTheByteLimitInManyFilesIsStoppedWhileItRuns) {
  const std::string shell = "/bin/sh";
  if (!have_program(shell)) GTEST_SKIP() << shell << " is not installed";
  AdapterSettings saved = adapter_settings;
  adapter_settings.max_bytes = 4'000'000;
  adapter_settings.time_limit = 60;
  TempDir dir;
  fs::create_directories(dir.at("target"));
  const ToolCode codes[] = {{0, 0, Outcome::OK}};
  UnpackCall call = [&](const std::string& into) {
    return make_tool_call(
        shell, {"-c", "i=0; while :; do head -c 500000 /dev/zero > \"$1/f$i\"; i=$((i+1)); sleep 0.02; done", "sh", into});
  };
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(unpack_safely(call, codes, dir.at("target"), {}), Outcome::DAMAGED);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_EQ(tree_of(dir.at("target")), std::vector<std::string>{});
  adapter_settings = saved;
}
