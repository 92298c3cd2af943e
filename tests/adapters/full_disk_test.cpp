// A file system without room is the host's fault, never the archive's: every reading
// adapter unpacking a sound archive onto a full disk ends with CHECK_NOT_MADE, leaves the
// disk as it found it, and never passes with members cut short. The disk is a tiny tmpfs,
// which needs root; without it the tests skip. The probe that tells a full disk is also
// checked on its own, with a fake writer.
#include <gtest/gtest.h>
#include <errno.h>

#include <cstdlib>
#include <filesystem>

#include "adapters/archive/header_reader.hpp"
#include "adapters/archive/safe_extract.hpp"
#include "adapters/archive/write_room.hpp"
#include "adapters/common/outcome.hpp"
#include "adapters/common/settings.hpp"
#include "platform/write_confinement.hpp"
#include "common/check_status.hpp"
#include "platform/board_dir.hpp"
#include "tests/support/adapters_archives.hpp"
#include "tests/support/adapters_support.hpp"
#include "tests/support/test_support.hpp"
#include "tests/support/tiny_disk.hpp"

namespace {

using namespace adapters;

constexpr size_t DISK_BYTES = 64 * 1024;

// The board's settings file, the first the adapters look for: no other adapters.ini on the
// machine (the system's) changes what the test sets.
class BoardSettings {
 public:
  explicit BoardSettings(const std::string& text) {
    write_file(board_.at("adapters.ini"), text);
    setenv(BOARD_DIR_VARIABLE, board_.path().c_str(), 1);
  }
  ~BoardSettings() { unsetenv(BOARD_DIR_VARIABLE); }

 private:
  TempDir board_;
};

struct Reader {
  const char* program;
  const char* tool;
  const char* archive;
  std::string (*bytes)(const std::vector<TestMember>&);
  std::vector<std::string> test_words;     // before the archive
  std::vector<std::string> extract_words;  // before the archive; the target follows it
  bool target_is_current_dir;              // ZOO unpacks into its working directory
};

std::string lzh_level_1(const std::vector<TestMember>& members) { return lzh_bytes(members, 1); }
std::string zip_plain(const std::vector<TestMember>& members) { return zip_bytes(members); }

const Reader READERS[] = {
    {"pkunzip.exe", "/usr/bin/unzip", "GAME.ZIP", zip_plain, {"-t"}, {"-o"}, false},
    {"arj.exe", "/usr/bin/arj", "GAME.ARJ", arj_bytes, {"t"}, {"e", "-y"}, false},
    {"lha.exe", "/usr/bin/lhasa", "GAME.LZH", lzh_level_1, {"t", "-m", "/n2"}, {"e", "/n2"}, false},
    {"pak.exe", "/usr/bin/nomarch", "GAME.PAK", arc_bytes, {"T"}, {"E", "/WA"}, false},
    {"pkunpak.exe", "/usr/bin/nomarch", "GAME.ARC", arc_bytes, {"-t"}, {}, false},
    {"zoo.exe", "/usr/bin/unar", "GAME.ZOO", zoo_bytes, {"-test"}, {"-extract"}, true},
};

ProgramRun run_test(const std::string& program, const Reader& reader, const std::string& archive) {
  return run_adapter_test(program, reader.test_words, archive);
}

ProgramRun run_extract(const std::string& program, const Reader& reader, const std::string& archive,
                       const std::string& target) {
  return run_adapter_extract(program, reader.extract_words, archive, target, reader.target_is_current_dir);
}

// Text that no packer shrinks much, so that an archive's members are as large as declared.
std::string varied_text(size_t length, unsigned seed) {
  std::string text(length, ' ');
  for (size_t i = 0; i < length; ++i) {
    seed = seed * 1103515245u + 12345u;
    text[i] = static_cast<char>('!' + (seed >> 16) % 90);
  }
  return text;
}

// Sound archives that cannot fit: members larger than the whole disk, and small members
// on a disk filled but for one page (where unar cuts every member to nothing and passes).
// With max_bytes set, the tool runs and the probe finds the disk full; with the default,
// the byte limit follows the disk's free space and the headers alone are over it.
struct FullCase {
  const char* what;
  std::vector<TestMember> members;
  size_t filler;  // bytes of a file already on the disk
};

const FullCase FULL_CASES[] = {
    {"members larger than the disk", {{"BIG1.DAT", varied_text(40000, 1)}, {"BIG2.DAT", varied_text(40000, 2)}}, 0},
    {"small members on a filled disk",
     {{"A.TXT", varied_text(3000, 3)}, {"B.TXT", varied_text(3000, 4)}, {"C.TXT", varied_text(3000, 5)}},
     DISK_BYTES - 4096},
};

TEST(FullDisk, EveryReaderUnpackingASoundArchiveOntoAFullDiskSaysNotCheckedAndLeavesTheDiskAsItWas) {
  for (const Reader& reader : READERS) {
    if (!have_program(reader.tool)) {
      ADD_FAILURE() << reader.tool << " is not installed; " << reader.program << " not checked";
      continue;
    }
    for (const FullCase& full : FULL_CASES) {
      SCOPED_TRACE(std::string(reader.program) + ": " + full.what);
      TinyDisk disk(DISK_BYTES);
      SKIP_UNLESS_MOUNTED(disk);
      TempDir uploads;
      std::string archive = uploads.at(reader.archive);
      write_file(archive, reader.bytes(full.members));
      write_file(disk.at(".keep"), "");
      if (full.filler > 0) write_file(disk.at("FILLER"), std::string(full.filler, 'f'));
      std::vector<std::string> before = file_states(disk.path());
      ProgramRun run;
      {
        BoardSettings limit_set("max_bytes = 268435456\n");
        run = run_extract(adapter(reader.program), reader, archive, disk.path());
      }
      EXPECT_EQ(run.code, CHECK_NOT_MADE) << run.err;
      EXPECT_NE(run.err.find("bytes the members still lack (full or failing)"), std::string::npos) << run.err;
      EXPECT_EQ(file_states(disk.path()), before);
      {
        BoardSettings following("");
        run = run_extract(adapter(reader.program), reader, archive, disk.path());
      }
      EXPECT_EQ(run.code, CHECK_NOT_MADE) << run.err;
      EXPECT_NE(run.err.find("(the free space where it unpacks, less a margin"), std::string::npos) << run.err;
      EXPECT_EQ(file_states(disk.path()), before);
      // The sound archive itself passes its test, its disk having room.
      EXPECT_EQ(run_test(adapter(reader.program), reader, archive).code, 0);
    }
  }
}

// A test writes nowhere but a trial unpacking (LZH's), which goes to the system's
// temporary directory when the upload's own disk is full: an upload on a full disk tests
// sound.
TEST(FullDisk, EveryReaderTestsASoundUploadLyingOnAFullDisk) {
  for (const Reader& reader : READERS) {
    if (!have_program(reader.tool)) continue;  // said by the test above
    SCOPED_TRACE(reader.program);
    TinyDisk disk(DISK_BYTES);
    SKIP_UNLESS_MOUNTED(disk);
    std::string archive = disk.at(reader.archive);
    write_file(archive, reader.bytes({{"A.TXT", varied_text(3000, 6)}, {"B.TXT", varied_text(3000, 7)}}));
    size_t free_bytes = std::filesystem::space(disk.path()).available;
    if (free_bytes > 0) write_file(disk.at("FILLER"), std::string(free_bytes, 'f'));
    std::vector<std::string> before = file_states(disk.path());
    ProgramRun run = run_test(adapter(reader.program), reader, archive);
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(file_states(disk.path()), before);
  }
}

// The unpacking in process, a shell standing in for the tool, on a disk with room and on
// one filled but for a page: what tells a full disk from damage is the room, not what
// the tool did, except that our own file size limit is always the archive's fault.
struct ShortCase {
  const char* what;
  const char* script;  // $1 is the tool's directory
  long long max_bytes;
  Outcome with_room;
  Outcome on_full_disk;
};

const ShortCase SHORT_CASES[] = {
    {"the tool fails after part of a member", "head -c 2000 /dev/zero > \"$1/A.DAT\"; exit 1", 1LL << 30,
     Outcome::DAMAGED, Outcome::WRITE_FAILED},
    {"the tool passes with the member empty", ": > \"$1/A.DAT\"", 1LL << 30, Outcome::DAMAGED, Outcome::WRITE_FAILED},
    {"the tool stops at our file size limit", "trap '' XFSZ; head -c 20000 /dev/zero > \"$1/A.DAT\" || exit 1", 3000,
     Outcome::DAMAGED, Outcome::DAMAGED},
};

TEST(FullDisk, AShortOrFailedUnpackingIsDamageOnlyWhereTheDiskHadRoom) {
  const std::string SH = "/bin/sh";
  if (!have_program(SH)) GTEST_SKIP() << SH << " is not installed";
  AdapterSettings saved = adapter_settings;
  MemberList expected;
  Member member;
  member.name = "A.DAT";
  member.size = 1000;
  expected.members.push_back(member);
  expected.whole = true;
  const ToolCode codes[] = {{0, 0, Outcome::OK}, {1, 1, Outcome::DAMAGED}};
  for (bool confined : {true, false}) {
    if (confined && !write_confinement_available()) continue;
    unpack_without_confinement(!confined);
    for (const ShortCase& c : SHORT_CASES) {
      for (bool full : {false, true}) {
        SCOPED_TRACE(std::string(c.what) + (full ? ", full disk" : ", room") + (confined ? ", confined" : ""));
        TinyDisk disk(DISK_BYTES);
        SKIP_UNLESS_MOUNTED(disk);
        if (full) write_file(disk.at("FILLER"), std::string(DISK_BYTES - 4096, 'f'));
        std::string target = disk.at("target");
        std::filesystem::create_directories(target);
        expected.members[0].size = full ? 40000 : 1000;  // more than the disk holds, or little
        adapter_settings.max_bytes = c.max_bytes;
        UnpackCall call = [&](const std::string& dir) { return make_tool_call(SH, {"-c", c.script, "sh", dir}); };
        EXPECT_EQ(unpack_safely(call, codes, target, expected), full ? c.on_full_disk : c.with_room);
        std::vector<std::string> left = full ? std::vector<std::string>{"FILLER", "target/"}
                                             : std::vector<std::string>{"target/"};
        EXPECT_EQ(tree_of(disk.path()), left);
      }
    }
  }
  unpack_without_confinement(false);
  adapter_settings = saved;
}

// The probe itself: the host's refusals are told from every other failure, and the probe
// is asked for the missing bytes, never less than a page.
TEST(FullDisk, AProbeWriteFailingForWantOfRoomOrWithAnIoErrorIsTheHostsFault) {
  struct Case {
    int error;
    bool host_fault;
  };
  const Case cases[] = {{0, false},     {ENOSPC, true},  {EDQUOT, true}, {EFBIG, true},
                        {EIO, true},    {EROFS, true},   {EACCES, false}, {ENOENT, false}, {EINTR, false}};
  for (const Case& c : cases) {
    uint64_t asked = 0;
    ProbeWrite fake = [&](const std::string& dir, uint64_t bytes) {
      EXPECT_EQ(dir, "/some/dir");
      asked = bytes;
      return c.error;
    };
    EXPECT_EQ(host_cannot_write("/some/dir", 123456, fake), c.host_fault) << c.error;
    EXPECT_EQ(asked, 123456u);
    EXPECT_EQ(host_cannot_write("/some/dir", 10, fake), c.host_fault) << c.error;
    EXPECT_EQ(asked, PROBE_LEAST_BYTES);
  }
}

TEST(FullDisk, TheRealProbeFindsTheRoomThereIsAndLeavesNothingBehind) {
  TinyDisk disk(DISK_BYTES);
  SKIP_UNLESS_MOUNTED(disk);
  write_file(disk.at(".keep"), "");
  EXPECT_EQ(probe_write(disk.path(), DISK_BYTES / 2), 0);
  EXPECT_EQ(probe_write(disk.path(), DISK_BYTES * 2), ENOSPC);
  write_file(disk.at("FILLER"), std::string(DISK_BYTES - 4096, 'f'));
  EXPECT_EQ(probe_write(disk.path(), 4096), 0);
  EXPECT_TRUE(host_cannot_write(disk.path(), 8192));
  EXPECT_FALSE(host_cannot_write(disk.path(), 0));
  EXPECT_EQ(tree_of(disk.path()), (std::vector<std::string>{".keep", "FILLER"}));
}

}  // namespace
