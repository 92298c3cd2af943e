// The LHA adapter's test reads every member's data itself: a sound archive of headers it
// reads whole passes on its word alone, any other sound one on lhasa's word and ours,
// without being unpacked; a member that does not decode whole to its CRC sends the
// archive to the trial unpacking, whose verdict stands even when lhasa's test would pass it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "adapters/archive/header_reader.hpp"
#include "adapters/archive/lzh_member_data.hpp"
#include "tests/support/adapters_archives.hpp"
#include "tests/support/adapters_support.hpp"
#include "tests/support/lzh_shapes.hpp"
#include "tests/support/test_support.hpp"

using namespace adapters;

namespace {

const std::string LHASA = "/usr/bin/lhasa";

std::string two_bytes(uint32_t value) { return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)}; }
std::string four_bytes(uint32_t value) { return two_bytes(value & 0xFFFF) + two_bytes(value >> 16); }

// A level-0 -lh0- member whose header may lie about its original size and CRC.
std::string level0(const std::string& name, const std::string& stored, uint32_t original, uint16_t crc) {
  std::string body = "-lh0-" + four_bytes(static_cast<uint32_t>(stored.size())) + four_bytes(original) +
                     four_bytes(0x5A210000) + std::string(1, '\x20') + std::string(1, '\0') +
                     std::string(1, static_cast<char>(name.size())) + name + two_bytes(crc);
  unsigned sum = 0;
  for (unsigned char ch : body) sum += ch;
  return std::string(1, static_cast<char>(body.size())) + std::string(1, static_cast<char>(sum)) + body + stored;
}

std::string level0(const std::string& name, const std::string& data) {
  return level0(name, data, static_cast<uint32_t>(data.size()), test_crc16(data));
}

const std::string TEXT = "The member's own text, stored as it is.\r\n";

// lhasa under another name: it says each command word on standard error (shut in, it may
// write no file), then tests as told, or unpacks as the real lhasa does.
struct LoggingLhasa {
  TempDir dir;
  std::string script = dir.at("lhasa.sh");
  // test_body: what the script does for a test, "t" and its options ("" runs the real test).
  explicit LoggingLhasa(const std::string& test_body = "") {
    std::string test = test_body.empty() ? "exec " + LHASA + " \"$@\"" : test_body;
    write_file(script, "#!/bin/sh\necho \"CALL $1\" >&2\ncase \"$1\" in t*) " + test + ";; esac\nexec " + LHASA +
                           " \"$@\"\n");
    chmod(script.c_str(), 0755);
  }
};

// The command words of the lhasa runs whose words reached the adapter's standard error,
// one a line.
std::string calls_in(const std::string& err) {
  std::string calls;
  for (size_t at = err.find("CALL "); at != std::string::npos; at = err.find("CALL ", at + 1)) {
    size_t end = err.find('\n', at);
    calls += err.substr(at + 5, end == std::string::npos ? std::string::npos : end - at - 5) + "\n";
  }
  return calls;
}

ProgramRun lha_test(const std::string& program, const std::string& archive) {
  return run_adapter_test(program, {"t", "-m", "/n2"}, archive);
}

// The adapter's own packer writes -lh5- for data that shrinks.
std::string packed_archive(const TempDir& dir) {
  std::string text;
  for (int i = 0; i < 400; ++i) text += "line " + std::to_string(i) + " of a text that shrinks\r\n";
  write_file(dir.at("SRC/LONG.TXT"), text);
  write_file(dir.at("SRC/SHORT.TXT"), "x");
  EXPECT_EQ(run_program(adapter("lha.exe"), {"a", "/n2", dir.at("PACKED.LZH"), dir.at("SRC") + "/*.TXT"}).code, 0);
  return read_file(dir.at("PACKED.LZH"));
}

}  // namespace

TEST(LzhMemberData, LhasasWordsMustNameEveryPlainFileAsTested) {
  MemberList members;
  members.members = {{"A.TXT"}, {"DIR", MemberKind::DIRECTORY}, {"B.TXT"}};
  const std::string a = "\ra.txt\t- Testing  :  .\ra.txt\t- Testing  :  o\ra.txt\t- Tested  \n";
  const std::string b = "\rb.txt\t- Testing  :  .\rb.txt\t- Tested  \n";
  struct Case {
    const char* what;
    std::string output;
    bool every;
  } cases[] = {
      {"both files tested", a + b, true},
      {"one file tested", a, false},
      {"nothing said", "", false},
      {"the second file's test begun, never ended", a + "\rb.txt\t- Testing  :  .", false},
      {"the second file failed", a + "\rb.txt\t- CRC error\n", false},
      {"a line too many", a + b + b, false},
  };
  for (const Case& c : cases) EXPECT_EQ(lhasa_tested_every_member(c.output, members), c.every) << c.what;
}

TEST(LzhMemberData, ASoundArchivePassesOnOurReadingOrLhasasTestWithoutBeingUnpacked) {
  SKIP_UNLESS_INSTALLED(LHASA);
  LoggingLhasa lhasa;
  AdapterCopy copy("lhasa = " + lhasa.script + "\n");
  TempDir dir;
  const std::string end(1, '\0');
  struct Case {
    const char* what;
    std::string bytes;
    const char* calls;  // our reading alone vouches for the first ones
  } cases[] = {
      {"level 0, stored", lzh_bytes({{"README.TXT", TEXT}, {"DATA/GAME.DAT", TEXT + TEXT}}, 0), ""},
      {"level 1, stored", lzh_bytes({{"README.TXT", TEXT}, {"DATA/GAME.DAT", TEXT + TEXT}}, 1), ""},
      {"level 2, stored", lzh_bytes({{"README.TXT", TEXT}, {"DATA/GAME.DAT", TEXT + TEXT}}, 2), ""},
      {"-lh5- and -lh0- from our packer", packed_archive(dir), ""},
      {"an empty member", level0("EMPTY.TXT", "") + end, ""},
      {"level 3", lzh_level3({"README.TXT", TEXT}) + end, "tq1\n"},
      {"an extension not read here", lzh_level2({"README.TXT", TEXT, "-lh0-", {{0x7E, "x"}}}) + end, "tq1\n"},
      {"-lh5- under a level 2 header with no CRC", lzh_level2({"README.TXT", TEXT, "-lh5-", {}, 'U', false}) + end,
       "tq1\n"},
  };
  for (const Case& c : cases) {
    write_file(dir.at("GAME.LZH"), c.bytes);
    ProgramRun run = lha_test(copy.path("lha.exe"), dir.at("GAME.LZH"));
    EXPECT_EQ(run.code, 0) << c.what << ": " << run.err;
    EXPECT_EQ(calls_in(run.err), c.calls) << c.what;
  }
}

// lhasa's test that passes everything, naming as tested as many members as given.
std::string lying_test(int members) {
  return "for n in $(seq " + std::to_string(members) + "); do printf 'x\\t- Tested  \\n'; done; exit 0";
}

// lhasa's test is told to pass everything and to name every member as tested: the members
// it would not deliver are still found, by our reading and then by the unpacking.
TEST(LzhMemberData, AMemberThatDoesNotDecodeWholeFailsThoughLhasasTestPasses) {
  SKIP_UNLESS_INSTALLED(LHASA);
  TempDir dir;
  std::string packed = packed_archive(dir);
  size_t packed_data = packed.find("-lh5-") + 40;
  const std::string end(1, '\0');
  std::string sound = level0("A.TXT", TEXT) + end;
  struct Case {
    const char* what;
    std::string bytes;
    int members = 1;
  } cases[] = {
      {"a wrong CRC", level0("A.TXT", TEXT, static_cast<uint32_t>(TEXT.size()), test_crc16(TEXT) ^ 0x0101) + end},
      {"changed data", flipped(sound, sound.find("own text"), 1)},
      {"an original size beyond the stored bytes", level0("A.TXT", TEXT, static_cast<uint32_t>(TEXT.size() + 9),
                                                          test_crc16(TEXT)) + end},
      {"damaged -lh5- data", flipped(packed, packed_data, 2), 2},
  };
  for (const Case& c : cases) {
    LoggingLhasa lhasa(lying_test(c.members));
    AdapterCopy copy("lhasa = " + lhasa.script + "\n");
    write_file(dir.at("GAME.LZH"), c.bytes);
    ProgramRun run = lha_test(copy.path("lha.exe"), dir.at("GAME.LZH"));
    EXPECT_EQ(run.code, 1) << c.what << ": " << run.err;
    EXPECT_NE(calls_in(run.err).find("xfiw="), std::string::npos) << c.what << ": the unpacking decided";
    EXPECT_EQ(list_dir(dir.path()), (std::vector<std::string>{"GAME.LZH", "PACKED.LZH", "SRC"})) << c.what;
  }
}

// A test that passes without naming every member as tested leaves the verdict to the
// unpacking.
TEST(LzhMemberData, WhereLhasasWordsOrOurReadingFallShortTheUnpackingDecides) {
  SKIP_UNLESS_INSTALLED(LHASA);
  TempDir dir;
  struct Case {
    const char* what;
    std::string test_body;
    std::string bytes;
  } cases[] = {
      {"a quiet pass", "exit 0", lzh_level3({"README.TXT", TEXT}) + lzh_end()},
      {"a quiet pass of one member of two", lying_test(1),
       lzh_level2({"README.TXT", TEXT, "-lh0-", {}, 'U', false}) + lzh_level2({"B.TXT", TEXT}) + lzh_end()},
  };
  for (const Case& c : cases) {
    LoggingLhasa lhasa(c.test_body);
    AdapterCopy copy("lhasa = " + lhasa.script + "\n");
    write_file(dir.at("GAME.LZH"), c.bytes);
    ProgramRun run = lha_test(copy.path("lha.exe"), dir.at("GAME.LZH"));
    EXPECT_EQ(run.code, 0) << c.what << ": " << run.err;
    EXPECT_NE(calls_in(run.err).find("xfiw="), std::string::npos) << c.what;
  }
}
