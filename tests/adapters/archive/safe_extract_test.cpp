// The safe unpacking behind every extracting adapter, with coreutils programs standing in
// for an unpacking tool that misbehaves: links pointing out, special files, members that
// climb out of the private tree, a tool over the limits, a tool that fails half way or
// hangs. Only whole, regular files ever reach the target. Each case runs three ways: into
// an empty target with the tool confined to it, into a target already holding a file (the
// private tree), and into an empty target without confinement.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "adapters/archive/header_reader.hpp"
#include "adapters/archive/safe_extract.hpp"
#include "adapters/common/outcome.hpp"
#include "adapters/common/settings.hpp"
#include "platform/spawn.hpp"
#include "platform/write_confinement.hpp"
#include "tests/support/adapters_support.hpp"
#include "tests/support/test_support.hpp"

using namespace adapters;

namespace fs = std::filesystem;

namespace {

const std::string CP = "/usr/bin/cp";
const std::string TRUNCATE = "/usr/bin/truncate";

const ToolCode CP_CODES[] = {{0, 0, Outcome::OK}, {1, 1, Outcome::DAMAGED}};

enum class Way { CONFINED, TARGET_HOLDS_A_FILE, UNCONFINED };

// The file a target holds before the unpacking, in the second way; left out of what the
// tests compare.
const std::string KEEP = ".keep";

class SafeExtract : public ::testing::TestWithParam<Way> {
 protected:
  void SetUp() override {
    if (!have_program(CP)) GTEST_SKIP() << CP << " is not installed";
    if (GetParam() == Way::CONFINED && !write_confinement_available()) GTEST_SKIP() << "no Landlock here";
    saved_ = adapter_settings;
    fs::create_directories(dir_.at("target"));
    if (GetParam() == Way::TARGET_HOLDS_A_FILE) write_file(dir_.at("target/" + KEEP), "");
    unpack_without_confinement(GetParam() == Way::UNCONFINED);
  }
  void TearDown() override {
    adapter_settings = saved_;
    unpack_without_confinement(false);
  }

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
  std::vector<std::string> target() const {
    std::vector<std::string> names = tree_of(dir_.at("target"));
    std::erase(names, KEEP);
    return names;
  }
  std::vector<std::pair<std::string, std::string>> target_files() const {
    std::vector<std::pair<std::string, std::string>> files = files_in(dir_.at("target"));
    std::erase(files, std::pair<std::string, std::string>{KEEP, ""});
    return files;
  }

  TempDir dir_;
  AdapterSettings saved_;
};

}  // namespace

TEST_P(SafeExtract, MovesRegularFilesFlatAndDropsLinksAndSpecialFiles) {
  write_file(dir_.at("src/GOOD.TXT"), "good");
  write_file(dir_.at("src/sub/deeper/DEEP.TXT"), "deep");
  fs::create_symlink("GOOD.TXT", dir_.at("src/ALIAS"));
  ASSERT_EQ(mkfifo(dir_.at("src/FIFO").c_str(), 0600), 0);
  std::vector<std::string> sources = {dir_.at("src/GOOD.TXT"), dir_.at("src/sub"), dir_.at("src/ALIAS"),
                                      dir_.at("src/FIFO")};
  if (GetParam() == Way::CONFINED) {
    if (read_only_view_usable()) {
      // In the read-only view the pipe is made in the target and dropped like the link.
      EXPECT_EQ(unpack_copy(sources), Outcome::OK);
      EXPECT_EQ(target(), (std::vector<std::string>{"DEEP.TXT", "GOOD.TXT"}));
      fs::remove_all(dir_.at("target"));
      fs::create_directory(dir_.at("target"));
    }
    // Under Landlock's rules alone the kernel refuses the pipe and the tool fails: the
    // archive's verdict, not run again.
    spawn_without_read_only_view(true);
    EXPECT_EQ(unpack_copy(sources), Outcome::DAMAGED);
    spawn_without_read_only_view(false);
    EXPECT_EQ(target(), std::vector<std::string>{});
    sources.pop_back();
  }
  EXPECT_EQ(unpack_copy(sources), Outcome::OK);
  EXPECT_EQ(target(), (std::vector<std::string>{"DEEP.TXT", "GOOD.TXT"}));
  EXPECT_EQ(read_file(dir_.at("target/DEEP.TXT")), "deep");
}

TEST_P(SafeExtract, ALinkPointingOutsideFailsTheArchive) {
  write_file(dir_.at("src/GOOD.TXT"), "good");
  for (const char* target : {"/etc/passwd", "../../../outside", "a/../../b"}) {
    std::string link = dir_.at("src/LINK");
    fs::remove(link);
    fs::create_symlink(target, link);
    EXPECT_EQ(unpack_copy({dir_.at("src/GOOD.TXT"), link}), Outcome::DAMAGED) << target;
    EXPECT_EQ(this->target(), std::vector<std::string>{}) << target;
  }
}

TEST_P(SafeExtract, AMemberThatClimbsOutOfTheToolsDirectoryFailsAndIsRemoved) {
  write_file(dir_.at("src/EVIL.TXT"), "evil");
  EXPECT_EQ(unpack_with(CP, {dir_.at("src/EVIL.TXT")}, "/../ESCAPED.TXT"), Outcome::DAMAGED);
  EXPECT_EQ(unpack_with(CP, {dir_.at("src/EVIL.TXT")}, "/../../ESCAPED.TXT"), Outcome::DAMAGED);
  EXPECT_EQ(target(), std::vector<std::string>{});
}

TEST_P(SafeExtract, AToolThatFailsHalfWayLeavesNothing) {
  write_file(dir_.at("src/FIRST.TXT"), "first");
  EXPECT_EQ(unpack_copy({dir_.at("src/FIRST.TXT"), dir_.at("src/MISSING.TXT")}), Outcome::DAMAGED);
  EXPECT_EQ(target(), std::vector<std::string>{});
}

TEST_P(SafeExtract, MoreEntriesOrBytesThanTheLimitsFail) {
  for (int i = 0; i < 3; ++i) write_file(dir_.at("src/F" + std::to_string(i)), "0123456789");
  std::vector<std::string> three = {dir_.at("src/F0"), dir_.at("src/F1"), dir_.at("src/F2")};
  adapter_settings.max_members = 2;
  EXPECT_EQ(unpack_copy(three), Outcome::DAMAGED);
  adapter_settings.max_members = 3;
  adapter_settings.max_bytes = 29;
  EXPECT_EQ(unpack_copy(three), Outcome::DAMAGED);
  EXPECT_EQ(target(), std::vector<std::string>{});
  adapter_settings.max_bytes = 30;
  EXPECT_EQ(unpack_copy(three), Outcome::OK);
  EXPECT_EQ(target(), (std::vector<std::string>{"F0", "F1", "F2"}));
}

TEST_P(SafeExtract, AToolWritingPastTheByteLimitIsStopped) {
  if (!have_program(TRUNCATE)) GTEST_SKIP() << TRUNCATE << " is not installed";
  adapter_settings.max_bytes = 1000;
  EXPECT_EQ(unpack_with(TRUNCATE, {"-s", "100M"}, "/BIG"), Outcome::DAMAGED);
  EXPECT_EQ(target(), std::vector<std::string>{});
}

TEST_P(SafeExtract, AHungToolIsKilledAtTheTimeLimit) {
  adapter_settings.time_limit = 1;
  EXPECT_EQ(unpack_with(HANG_TOOL_PATH, {}), Outcome::FAILED);
  EXPECT_EQ(target(), std::vector<std::string>{});
}

TEST_P(SafeExtract, NamesGetTheirStoredCaseBack) {
  write_file(dir_.at("src/readme.txt"), "read me");
  write_file(dir_.at("src/other.txt"), "other");
  MemberList expected;
  for (const char* name : {"DOCS\\README.TXT", "x/other.txt"}) {
    Member member;
    member.name = name;
    expected.members.push_back(member);
  }
  EXPECT_EQ(unpack_copy({dir_.at("src/readme.txt"), dir_.at("src/other.txt")}, expected), Outcome::OK);
  EXPECT_EQ(target(), (std::vector<std::string>{"README.TXT", "other.txt"}));
}

TEST_P(SafeExtract, AFileThatCannotBeMovedTakesBackTheOthers) {
  write_file(dir_.at("src/A.TXT"), "a");
  write_file(dir_.at("src/B.TXT"), "b");
  write_file(dir_.at("target/B.TXT/inside"), "a directory where a member should go");
  EXPECT_EQ(unpack_copy({dir_.at("src/A.TXT"), dir_.at("src/B.TXT")}), Outcome::WRITE_FAILED);
  EXPECT_EQ(target(), (std::vector<std::string>{"B.TXT/", "B.TXT/inside"}));
}

namespace {

MemberList declared(const std::vector<std::string>& names) {
  MemberList list;
  for (const std::string& name : names) {
    Member member;
    member.name = name;
    list.members.push_back(member);
  }
  return list;
}

}  // namespace

// DOS holds one file of a name whatever its case: the last stored member's.
TEST_P(SafeExtract, NamesDifferingOnlyInCaseEndAsOneFileTheLastStored) {
  write_file(dir_.at("src/a/README.TXT"), "first");
  write_file(dir_.at("src/b/readme.txt"), "second");
  struct Case {
    std::vector<std::string> stored;
    std::string kept;
    std::string content;
  } cases[] = {
      {{"A/README.TXT", "B/readme.txt"}, "readme.txt", "second"},
      {{"B/readme.txt", "A\\README.TXT"}, "README.TXT", "first"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(unpack_copy({dir_.at("src/a/README.TXT"), dir_.at("src/b/readme.txt")}, declared(c.stored)), Outcome::OK);
    EXPECT_EQ(target(), (std::vector<std::string>{c.kept})) << c.kept;
    EXPECT_EQ(read_file(dir_.at("target/" + c.kept)), c.content);
    fs::remove(dir_.at("target/" + c.kept));
  }
}

TEST_P(SafeExtract, NamesDifferingOnlyInCaseWithNoWayToTellTheLastFailTheArchive) {
  write_file(dir_.at("src/a/README.TXT"), "first");
  write_file(dir_.at("src/b/readme.txt"), "second");
  for (const MemberList& stored : {declared({}), declared({"x/ReadMe.Txt"})}) {
    EXPECT_EQ(unpack_copy({dir_.at("src/a/README.TXT"), dir_.at("src/b/readme.txt")}, stored), Outcome::DAMAGED);
    EXPECT_EQ(target(), std::vector<std::string>{});
  }
}

// A tool that keeps directories (unar) leaves one name in several of them: the file at the
// last stored path is the one kept.
TEST_P(SafeExtract, OneNameInNestedDirectoriesKeepsTheLastStoredPath) {
  write_file(dir_.at("src/x/deep/A.TXT"), "in x");
  write_file(dir_.at("src/y/A.TXT"), "in y");
  write_file(dir_.at("src/y/B.TXT"), "b");
  std::vector<std::string> sources = {dir_.at("src/x"), dir_.at("src/y")};
  EXPECT_EQ(unpack_copy(sources, declared({"y/A.TXT", "y/B.TXT", "x/deep/A.TXT"})), Outcome::OK);
  EXPECT_EQ(target_files(),
            (std::vector<std::pair<std::string, std::string>>{{"A.TXT", "in x"}, {"B.TXT", "b"}}));
  fs::remove(dir_.at("target/A.TXT"));
  fs::remove(dir_.at("target/B.TXT"));
  EXPECT_EQ(unpack_copy(sources, declared({"x\\deep\\A.TXT", "y/A.TXT", "y/B.TXT"})), Outcome::OK);
  EXPECT_EQ(read_file(dir_.at("target/A.TXT")), "in y");
}

TEST_P(SafeExtract, AFileReplacesOneInTheTargetWhoseNameDiffersOnlyInCase) {
  write_file(dir_.at("target/ReadMe.Txt"), "old");
  write_file(dir_.at("src/README.TXT"), "new");
  EXPECT_EQ(unpack_copy({dir_.at("src/README.TXT")}, declared({"README.TXT"})), Outcome::OK);
  EXPECT_EQ(target_files(),
            (std::vector<std::pair<std::string, std::string>>{{"ReadMe.Txt", "new"}}));
}

// The tool fails at the file size limit (it ignores SIGXFSZ and gets EFBIG): that is the
// archive's size, not a write error.
TEST_P(SafeExtract, AToolFailingAtTheFileSizeLimitFailsAsDamagedNotAsAWriteError) {
  const std::string SH = "/bin/sh";
  if (!have_program(SH)) GTEST_SKIP() << SH << " is not installed";
  adapter_settings.max_bytes = 1000;
  const ToolCode write_fails[] = {{0, 0, Outcome::OK}, {50, 50, Outcome::WRITE_FAILED}};
  UnpackCall call = [&](const std::string& dir) {
    return make_tool_call(SH, {"-c", "trap '' XFSZ; head -c 5000 /dev/zero > \"$0/BIG\" || exit 50", dir});
  };
  EXPECT_EQ(unpack_safely(call, write_fails, dir_.at("target"), {}), Outcome::DAMAGED);
  EXPECT_EQ(target(), std::vector<std::string>{});
  // A write error with the tree within the limits stays one.
  UnpackCall failing = [&](const std::string&) { return make_tool_call(SH, {"-c", "exit 50"}); };
  EXPECT_EQ(unpack_safely(failing, write_fails, dir_.at("target"), {}), Outcome::WRITE_FAILED);
}

// A tool that writes somewhere besides the target (a log, a temporary file) trips the
// confinement; it is run again the private tree's way, and the archive passes.
TEST_P(SafeExtract, AToolThatMustWriteElsewhereStillUnpacks) {
  write_file(dir_.at("src/A.TXT"), "a");
  write_file(dir_.at("elsewhere/tool.log"), "");
  UnpackCall call = [&](const std::string& dir) {
    return make_tool_call("/bin/sh", {"-c", "echo ran >> \"$0\" && cp \"$1\" \"$2\"", dir_.at("elsewhere/tool.log"),
                                      dir_.at("src/A.TXT"), dir});
  };
  EXPECT_EQ(unpack_safely(call, CP_CODES, dir_.at("target"), {}), Outcome::OK);
  EXPECT_EQ(target_files(), (std::vector<std::pair<std::string, std::string>>{{"A.TXT", "a"}}));
}

// A tool the archive makes link a file from outside into its directory (as arj does with a
// hard-link member, resolved against its working directory). Confined, the kernel refuses
// the link and the tool calls the archive damaged: that is never run again unconfined (the
// run log outside stays empty). Unconfined, the link is made, and a file of two links
// fails the walk. Either way the outside file keeps its bytes, mode and time.
TEST_P(SafeExtract, AHardLinkTheArchiveAskedForFailsAndIsNeverRunAgainUnconfined) {
  write_file(dir_.at("board/users.txt"), "sysop:secret\n");
  ASSERT_EQ(chmod(dir_.at("board/users.txt").c_str(), 0600), 0);
  write_file(dir_.at("runs.log"), "");
  struct stat before;
  ASSERT_EQ(stat(dir_.at("board/users.txt").c_str(), &before), 0);
  UnpackCall call = [&](const std::string& dir) {
    return make_tool_call("/bin/sh", {"-c", "{ echo ran >> \"$0\"; } 2>/dev/null; ln \"$1\" \"$2/USERS.TXT\" && chmod 644 \"$2/USERS.TXT\" || exit 1",
                                      dir_.at("runs.log"), dir_.at("board/users.txt"), dir});
  };
  EXPECT_EQ(unpack_safely(call, CP_CODES, dir_.at("target"), {}), Outcome::DAMAGED);
  EXPECT_EQ(target(), std::vector<std::string>{});
  EXPECT_EQ(read_file(dir_.at("runs.log")), GetParam() == Way::CONFINED ? "" : "ran\n");
  struct stat after;
  ASSERT_EQ(stat(dir_.at("board/users.txt").c_str(), &after), 0);
  EXPECT_EQ(read_file(dir_.at("board/users.txt")), "sysop:secret\n");
  EXPECT_EQ(after.st_nlink, 1u);
  if (GetParam() == Way::CONFINED) {
    EXPECT_EQ(after.st_mode & 07777, 0600u);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  }
}

// A tool that leaves a tree far deeper than the walk goes, with directories of mode 000
// and 500 on the way: the archive fails and every level of it is removed.
TEST_P(SafeExtract, ATreeDeeperThanAnyPathIsRemovedWholeWhateverItsModes) {
  const std::string script =
      "cd \"$0\" || exit 9; level=0; hundred=$(printf 'd/%.0s' $(seq 100));"
      "while [ $level -lt 15 ]; do mkdir -p $hundred && cd $hundred || exit 9;"
      " if [ $level -eq 7 ]; then mkdir -p shut/inner && echo s > shut/inner/f && chmod 500 shut/inner && chmod 000 shut; fi;"
      " level=$((level+1)); done; echo bottom > f; chmod 000 .";
  UnpackCall call = [&](const std::string& dir) { return make_tool_call("/bin/sh", {"-c", script, dir}); };
  EXPECT_EQ(unpack_safely(call, CP_CODES, dir_.at("target"), {}), Outcome::DAMAGED);
  EXPECT_EQ(target(), std::vector<std::string>{});
}

namespace {

std::string way_name(const ::testing::TestParamInfo<Way>& way) {
  switch (way.param) {
    case Way::CONFINED: return "Confined";
    case Way::TARGET_HOLDS_A_FILE: return "TargetHoldsAFile";
    case Way::UNCONFINED: return "Unconfined";
  }
  return "";
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Ways, SafeExtract,
                         ::testing::Values(Way::CONFINED, Way::TARGET_HOLDS_A_FILE, Way::UNCONFINED), way_name);
