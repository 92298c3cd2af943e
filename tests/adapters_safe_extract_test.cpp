// The safe unpacking behind every extracting adapter, with coreutils programs standing in
// for an unpacking tool that misbehaves: links pointing out, special files, members that
// climb out of the private tree, a tool over the limits, a tool that fails half way or
// hangs. Only whole, regular files ever reach the target.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "adapters/common/safe_extract.hpp"
#include "adapters/common/settings.hpp"
#include "tests/adapters_support.hpp"

namespace fs = std::filesystem;

namespace {

const std::string CP = "/usr/bin/cp";
const std::string TRUNCATE = "/usr/bin/truncate";

const ToolCode CP_CODES[] = {{0, 0, OUTCOME_OK}, {1, 1, OUTCOME_DAMAGED}};

class SafeExtract : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!have_program(CP)) GTEST_SKIP() << CP << " is not installed";
    saved_ = adapter_settings;
    write_file(dir_.at("target/.keep"), "");
  }
  void TearDown() override { adapter_settings = saved_; }

  // Unpacks by copying the tree source (links and special files as they are) into the
  // tool's directory.
  Outcome unpack_copy(const std::vector<std::string>& sources, const MemberList& expected = {}) {
    UnpackCall call = [&](const std::string& dir) {
      std::vector<std::string> args = {"-R", "-p"};
      args.insert(args.end(), sources.begin(), sources.end());
      args.push_back(dir);
      return make_tool_call(CP, args);
    };
    return unpack_safely(call, CP_CODES, dir_.at("target"), expected);
  }
  Outcome unpack_with(const std::string& program, const std::vector<std::string>& args_before_dir,
                      const std::string& after_dir = "") {
    UnpackCall call = [&](const std::string& dir) {
      std::vector<std::string> args = args_before_dir;
      args.push_back(dir + after_dir);
      return make_tool_call(program, args);
    };
    return unpack_safely(call, CP_CODES, dir_.at("target"), {});
  }
  std::vector<std::string> target() const { return tree_of(dir_.at("target")); }

  TempDir dir_;
  AdapterSettings saved_;
};

}  // namespace

TEST_F(SafeExtract, MovesRegularFilesFlatAndDropsLinksAndSpecialFiles) {
  write_file(dir_.at("src/GOOD.TXT"), "good");
  write_file(dir_.at("src/sub/deeper/DEEP.TXT"), "deep");
  fs::create_symlink("GOOD.TXT", dir_.at("src/ALIAS"));
  ASSERT_EQ(mkfifo(dir_.at("src/FIFO").c_str(), 0600), 0);
  EXPECT_EQ(unpack_copy({dir_.at("src/GOOD.TXT"), dir_.at("src/sub"), dir_.at("src/ALIAS"), dir_.at("src/FIFO")}),
            OUTCOME_OK);
  EXPECT_EQ(target(), (std::vector<std::string>{".keep", "DEEP.TXT", "GOOD.TXT"}));
  EXPECT_EQ(read_file(dir_.at("target/DEEP.TXT")), "deep");
}

TEST_F(SafeExtract, ALinkPointingOutsideFailsTheArchive) {
  write_file(dir_.at("src/GOOD.TXT"), "good");
  for (const char* target : {"/etc/passwd", "../../../outside", "a/../../b"}) {
    std::string link = dir_.at("src/LINK");
    fs::remove(link);
    fs::create_symlink(target, link);
    EXPECT_EQ(unpack_copy({dir_.at("src/GOOD.TXT"), link}), OUTCOME_DAMAGED) << target;
    EXPECT_EQ(this->target(), std::vector<std::string>{".keep"}) << target;
  }
}

TEST_F(SafeExtract, AMemberThatClimbsOutOfTheToolsDirectoryFailsAndIsRemoved) {
  write_file(dir_.at("src/EVIL.TXT"), "evil");
  EXPECT_EQ(unpack_with(CP, {dir_.at("src/EVIL.TXT")}, "/../ESCAPED.TXT"), OUTCOME_DAMAGED);
  EXPECT_EQ(unpack_with(CP, {dir_.at("src/EVIL.TXT")}, "/../../ESCAPED.TXT"), OUTCOME_DAMAGED);
  EXPECT_EQ(target(), std::vector<std::string>{".keep"});
}

TEST_F(SafeExtract, AToolThatFailsHalfWayLeavesNothing) {
  write_file(dir_.at("src/FIRST.TXT"), "first");
  EXPECT_EQ(unpack_copy({dir_.at("src/FIRST.TXT"), dir_.at("src/MISSING.TXT")}), OUTCOME_DAMAGED);
  EXPECT_EQ(target(), std::vector<std::string>{".keep"});
}

TEST_F(SafeExtract, MoreEntriesOrBytesThanTheLimitsFail) {
  for (int i = 0; i < 3; ++i) write_file(dir_.at("src/F" + std::to_string(i)), "0123456789");
  std::vector<std::string> three = {dir_.at("src/F0"), dir_.at("src/F1"), dir_.at("src/F2")};
  adapter_settings.max_members = 2;
  EXPECT_EQ(unpack_copy(three), OUTCOME_DAMAGED);
  adapter_settings.max_members = 3;
  adapter_settings.max_bytes = 29;
  EXPECT_EQ(unpack_copy(three), OUTCOME_DAMAGED);
  EXPECT_EQ(target(), std::vector<std::string>{".keep"});
  adapter_settings.max_bytes = 30;
  EXPECT_EQ(unpack_copy(three), OUTCOME_OK);
  EXPECT_EQ(target(), (std::vector<std::string>{".keep", "F0", "F1", "F2"}));
}

TEST_F(SafeExtract, AToolWritingPastTheByteLimitIsStopped) {
  if (!have_program(TRUNCATE)) GTEST_SKIP() << TRUNCATE << " is not installed";
  adapter_settings.max_bytes = 1000;
  EXPECT_EQ(unpack_with(TRUNCATE, {"-s", "100M"}, "/BIG"), OUTCOME_DAMAGED);
  EXPECT_EQ(target(), std::vector<std::string>{".keep"});
}

TEST_F(SafeExtract, AHungToolIsKilledAtTheTimeLimit) {
  adapter_settings.time_limit = 1;
  EXPECT_EQ(unpack_with(HANG_TOOL_PATH, {}), OUTCOME_FAILED);
  EXPECT_EQ(target(), std::vector<std::string>{".keep"});
}

TEST_F(SafeExtract, NamesGetTheirStoredCaseBack) {
  write_file(dir_.at("src/readme.txt"), "read me");
  write_file(dir_.at("src/other.txt"), "other");
  MemberList expected;
  for (const char* name : {"DOCS\\README.TXT", "x/other.txt"}) {
    Member member;
    member.name = name;
    expected.members.push_back(member);
  }
  EXPECT_EQ(unpack_copy({dir_.at("src/readme.txt"), dir_.at("src/other.txt")}, expected), OUTCOME_OK);
  EXPECT_EQ(target(), (std::vector<std::string>{".keep", "README.TXT", "other.txt"}));
}

TEST_F(SafeExtract, AFileThatCannotBeMovedTakesBackTheOthers) {
  write_file(dir_.at("src/A.TXT"), "a");
  write_file(dir_.at("src/B.TXT"), "b");
  write_file(dir_.at("target/B.TXT/inside"), "a directory where a member should go");
  EXPECT_EQ(unpack_copy({dir_.at("src/A.TXT"), dir_.at("src/B.TXT")}), OUTCOME_WRITE_FAILED);
  EXPECT_EQ(target(), (std::vector<std::string>{".keep", "B.TXT/", "B.TXT/inside"}));
}
