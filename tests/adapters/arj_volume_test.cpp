// A volume of a multi-volume ARJ archive holds members cut at its ends, and arj tests each
// volume on its own as sound: ARJ's test and unpack refuse every volume as an incomplete
// upload, leaving the board's files and the target as they were.
#include <gtest/gtest.h>

#include "tests/support/adapters_archives.hpp"
#include "tests/support/adapters_support.hpp"
#include "tests/support/test_support.hpp"

namespace {

const std::string ARJ = "/usr/bin/arj";

constexpr size_t FLAGS_AT = 4;  // in a basic header
constexpr uint8_t VOLUME = 0x04;
constexpr uint8_t CONTINUED = 0x08;

uint32_t field(const std::string& bytes, size_t at, int width) {
  uint32_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

// The archive with the flags byte of its header'th header (0 the main header) set, and the
// header's CRC made to hold again; made by arj_bytes, so no extended headers.
std::string with_flags(std::string bytes, int header, uint8_t flags) {
  size_t at = 0;
  for (int i = 0; i < header; ++i) {
    size_t basic = field(bytes, at + 2, 2);
    at += 4 + basic + 4 + 2 + (i == 0 ? 0 : field(bytes, at + 4 + 12, 4));
  }
  size_t basic = field(bytes, at + 2, 2);
  bytes[at + 4 + FLAGS_AT] = static_cast<char>(flags);
  uint32_t crc = test_crc32(bytes.substr(at + 4, basic));
  for (int i = 0; i < 4; ++i) bytes[at + 4 + basic + i] = static_cast<char>((crc >> (8 * i)) & 0xFF);
  return bytes;
}

// Test and unpack of the volume beside a board file: both fail as damaged with the
// volume's message, and nothing is written or changed.
void expect_volume_refused(const std::string& bytes) {
  TempDir dir;
  write_file(dir.at("UP/V.ARJ"), bytes);
  write_file(dir.at("UP/FILES.BBS"), "V.ARJ  an upload\r\n");
  write_file(dir.at("OUT/.keep"), "");
  std::vector<std::string> before = file_states(dir.at("UP"));
  ProgramRun test = run_program(adapter("arj.exe"), {"t", dir.at("UP/V.ARJ")});
  ProgramRun unpack = run_program(adapter("arj.exe"), {"e", "-y", dir.at("UP/V.ARJ"), dir.at("OUT")});
  EXPECT_EQ(test.code, 3) << test.err;
  EXPECT_EQ(unpack.code, 3) << unpack.err;
  EXPECT_NE(test.err.find("one volume of a multi-volume archive: the upload is incomplete"), std::string::npos)
      << test.err;
  EXPECT_EQ(tree_of(dir.at("OUT")), std::vector<std::string>{".keep"});
  EXPECT_EQ(file_states(dir.at("UP")), before);
}

// Bytes that do not compress, so that arj must cut them over volumes.
std::string noise(size_t size) {
  std::string bytes(size, '\0');
  uint32_t state = 12345;
  for (char& ch : bytes) {
    state = state * 1103515245u + 12345u;
    ch = static_cast<char>(state >> 24);
  }
  return bytes;
}

}  // namespace

TEST(ArjVolumes, EachVolumeFlagMarksAnIncompleteUpload) {
  SKIP_UNLESS_INSTALLED(ARJ);
  std::string whole = arj_bytes({{"A.TXT", "first member\r\n"}, {"B.TXT", "second member\r\n"}});
  const std::pair<const char*, std::string> cases[] = {
      {"the main header: more volumes follow", with_flags(whole, 0, VOLUME)},
      {"a member continued in the next volume", with_flags(whole, 2, VOLUME)},
      {"a member begun in the volume before", with_flags(whole, 1, CONTINUED)},
  };
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    TempDir dir;
    write_file(dir.at("V.ARJ"), bytes);
    EXPECT_EQ(run_program(ARJ, {"t", "-y", dir.at("V.ARJ")}).code, 0) << "arj's own test passes it";
    expect_volume_refused(bytes);
  }
}

TEST(ArjVolumes, EveryVolumeArjWritesIsRefused) {
  SKIP_UNLESS_INSTALLED(ARJ);
  TempDir dir;
  write_file(dir.at("in/BIG.BIN"), noise(120000));
  write_file(dir.at("in/SMALL.TXT"), "small\r\n");
  ASSERT_EQ(run_program(ARJ, {"a", "-i", "-y", "-e", "-v50K", dir.at("V.ARJ"), dir.at("in/BIG.BIN"),
                              dir.at("in/SMALL.TXT")})
                .code,
            0);
  for (const char* volume : {"V.ARJ", "V.A01", "V.A02"}) {
    SCOPED_TRACE(volume);
    ASSERT_TRUE(have_program(ARJ));
    expect_volume_refused(read_file(dir.at(volume)));
  }
}
