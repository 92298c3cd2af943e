// The limits stop bombs, whose headers lie. An honest archive whose headers declare more
// members or bytes than the board's limits is not damaged: it could not be checked here
// (CHECK_NOT_MADE, with the limit and its setting named). Data that inflates past what
// its headers declare stays damaged. Unless adapters.ini sets max_bytes, the byte limit
// follows the free space where the adapter writes.
#include <gtest/gtest.h>

#include <filesystem>

#include "adapters/common/messages.hpp"
#include "adapters/common/settings.hpp"
#include "common/check_status.hpp"
#include "tests/support/adapters_archives.hpp"
#include "tests/support/adapters_support.hpp"
#include "tests/support/deflated_zip.hpp"
#include "tests/support/test_support.hpp"

namespace {

using namespace adapters;

const std::string UNZIP = "/usr/bin/unzip";

long long free_bytes_of(const std::string& dir) {
  return static_cast<long long>(std::filesystem::space(dir).available);
}

std::vector<TestMember> many(size_t count) {
  std::vector<TestMember> members;
  for (size_t i = 0; i < count; ++i) members.push_back({"F" + std::to_string(i) + ".TXT", "member"});
  return members;
}

// A stored ZIP whose headers declare a member of 1,000 bytes that holds 5,000.
std::string understated_zip() {
  std::string bytes = zip_bytes({{"BIG.TXT", std::string(5000, 'x')}});
  for (const char* signature : {"PK\x03\x04", "PK\x01\x02"}) {
    size_t at = bytes.find(signature);
    size_t size_field = at + (signature[2] == '\x03' ? 22 : 24);
    bytes.replace(size_field, 4, std::string("\xe8\x03\0\0", 4));
  }
  return bytes;
}

// A ZIP whose end record defers to a ZIP64 record, as one of 4 GiB or more does.
std::string zip64_form() {
  std::string bytes = zip_bytes({{"A.TXT", "a"}});
  bytes.replace(bytes.rfind("PK\x05\x06") + 16, 4, "\xff\xff\xff\xff");
  return bytes;
}

struct LimitCase {
  const char* what;
  std::string archive;
  const char* settings;
  int code;
  const char* reason;  // a line of standard error
};

// Also beyond this system's limits, and so not checked: an archive too large for the
// header reader's ZIP format.
TEST(ByteAndMemberLimits, HonestHeadersOverALimitAreNotCheckedAndLyingOnesAreDamaged) {
  SKIP_UNLESS_INSTALLED(UNZIP);
  const LimitCase cases[] = {
      {"more bytes declared than max_bytes",
       zip_bytes({{"A.TXT", std::string(600, 'a')}, {"B.TXT", std::string(600, 'b')}}), "max_bytes = 1000\n",
       CHECK_NOT_MADE, "the members declare 1,200 bytes, over max_bytes = 1000 in adapters.ini: not unpacked"},
      {"more members declared than max_members", zip_bytes(many(5)), "max_members = 4\n", CHECK_NOT_MADE,
       "the archive declares more than 4 members, over max_members = 4 in adapters.ini: not unpacked"},
      {"exactly the limits", zip_bytes(many(4)), "max_members = 4\nmax_bytes = 24\n", 0, ""},
      {"declares 1,000 bytes and holds 5,000", understated_zip(), "max_bytes = 4000\n", 3, ""},
      {"the ZIP64 form's marks without its ZIP64 records", zip64_form(), "", 3, "central directory out of range"},
  };
  for (const LimitCase& c : cases) {
    for (const char* operation : {"-t", "-o"}) {
      SCOPED_TRACE(std::string(c.what) + ", pkunzip " + operation);
      TempDir dir;
      write_file(dir.at("UPLOAD.ZIP"), c.archive);
      write_file(dir.at("WORK/.keep"), "");
      AdapterCopy tools(c.settings);
      std::vector<std::string> args = {operation, dir.at("UPLOAD.ZIP")};
      if (operation == std::string("-o")) args.push_back(dir.at("WORK"));
      ProgramRun run = run_program(tools.path("pkunzip.exe"), args);
      EXPECT_EQ(run.code, c.code) << run.err;
      EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
      if (c.code != 0) {
        EXPECT_EQ(tree_of(dir.at("WORK")), std::vector<std::string>{".keep"});
      }
      EXPECT_EQ(read_file(dir.at("UPLOAD.ZIP")), c.archive);
    }
  }
}

// A sound upload of 1 GiB (zeros, a few MB packed) is over the old fixed default of
// 256 MiB: with max_bytes set to it the check is not made, naming the setting; without
// max_bytes the limit follows the free space and the upload tests sound.
TEST(ByteAndMemberLimits, ALargeSoundUploadTestsSoundUnderTheFreeSpaceDefault) {
  SKIP_UNLESS_INSTALLED(UNZIP);
  TempDir dir;
  if (free_bytes_of(dir.path()) < (4LL << 30)) GTEST_SKIP() << "less than 4 GiB free";
  uint32_t crc = 0;
  std::string zeros = deflated_zeros(1024, crc);
  write_file(dir.at("HUGE.ZIP"), packed_zip_bytes({{"ZEROS.DAT", zeros, 8, crc, 1u << 30}}));
  AdapterCopy fixed("max_bytes = 268435456\n");
  ProgramRun run = run_program(fixed.path("pkunzip.exe"), {"-t", dir.at("HUGE.ZIP")});
  EXPECT_EQ(run.code, CHECK_NOT_MADE) << run.err;
  EXPECT_NE(run.err.find("the members declare 1,073,741,824 bytes, over max_bytes = 268435456 in adapters.ini"),
            std::string::npos)
      << run.err;
  AdapterCopy following("");
  run = run_program(following.path("pkunzip.exe"), {"-t", dir.at("HUGE.ZIP")});
  EXPECT_EQ(run.code, 0) << run.err;
}

// With the byte limit following a large free space, a bomb whose headers declare 1,000
// bytes is still stopped near what they declare: nothing of it stays, and the disk is
// not filled on the way.
TEST(ByteAndMemberLimits, ABombUnderstatingItsSizeIsDamagedUnderTheFreeSpaceDefault) {
  SKIP_UNLESS_INSTALLED(UNZIP);
  TempDir dir;
  uint32_t crc = 0;
  std::string zeros = deflated_zeros(512, crc);
  write_file(dir.at("BOMB.ZIP"), packed_zip_bytes({{"ZEROS.DAT", zeros, 8, crc, 1000}}));
  write_file(dir.at("WORK/.keep"), "");
  AdapterCopy following("");
  ProgramRun run = run_program(following.path("pkunzip.exe"), {"-o", dir.at("BOMB.ZIP"), dir.at("WORK")});
  EXPECT_EQ(run.code, 3) << run.err;
  EXPECT_NE(run.err.find("inflates past the 1000 bytes its headers declare"), std::string::npos) << run.err;
  EXPECT_EQ(tree_of(dir.at("WORK")), std::vector<std::string>{".keep"});
  EXPECT_EQ(run_program(following.path("pkunzip.exe"), {"-t", dir.at("BOMB.ZIP")}).code, 3);
}

TEST(ByteAndMemberLimits, TheDefaultByteLimitIsTheFreeSpaceLessAMargin) {
  const long long MIB = 1LL << 20;
  struct Case {
    long long free_bytes;
    long long limit;
  };
  const Case cases[] = {
      {-1, AdapterSettings().max_bytes},  // not told: the built-in limit
      {0, 1},
      {FREE_SPACE_MARGIN, 1},
      {FREE_SPACE_MARGIN + 5, 5},
      {100 * MIB, 84 * MIB},              // the fixed margin
      {1024 * MIB, 896 * MIB},            // an eighth
      {8LL << 40, 7LL << 40},
  };
  for (const Case& c : cases) EXPECT_EQ(byte_limit_for_free_space(c.free_bytes), c.limit) << c.free_bytes;
}

TEST(ByteAndMemberLimits, AnExplicitMaxBytesWinsOverTheFreeSpace) {
  AdapterSettings saved = adapter_settings;
  TempDir dir;
  write_file(dir.at("unset.ini"), "max_members = 12\n");
  write_file(dir.at("set.ini"), "max_bytes = 3456\n");
  write_file(dir.at("bad.ini"), "max_bytes = lots\n");
  struct Case {
    const char* file;
    long long limit;
  };
  const long long FREE = 1LL << 40;
  for (const Case& c : {Case{"unset.ini", byte_limit_for_free_space(FREE)}, Case{"set.ini", 3456},
                        Case{"bad.ini", byte_limit_for_free_space(FREE)}, Case{"missing.ini", byte_limit_for_free_space(FREE)}}) {
    adapter_settings = AdapterSettings();
    load_adapter_settings(dir.at(c.file));
    follow_free_space(FREE);
    EXPECT_EQ(adapter_settings.max_bytes, c.limit) << c.file;
  }
  // Settings never loaded (a program's own defaults, or a test's) are left alone.
  adapter_settings = AdapterSettings();
  adapter_settings.max_bytes = 77;
  follow_free_space(FREE);
  EXPECT_EQ(adapter_settings.max_bytes, 77);
  adapter_settings = saved;
}

TEST(ByteAndMemberLimits, SizesAreGroupedByThreesForTheOperator) {
  const std::pair<uint64_t, const char*> cases[] = {
      {0, "0"}, {999, "999"}, {1000, "1,000"}, {268435456, "268,435,456"}, {1073741824, "1,073,741,824"},
      {UINT64_MAX, "18,446,744,073,709,551,615"}};
  for (const auto& [number, text] : cases) EXPECT_EQ(grouped_number(number), text);
}

}  // namespace
