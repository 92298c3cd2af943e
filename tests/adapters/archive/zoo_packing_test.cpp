// ZOO's "-add" with our own LZW packer: the LZW streams against our own decoder, and the
// archives zoo.exe writes read back by our reader, by the adapters' header scan, and by
// zoo.exe's own test and unpack path (lsar and unar, when installed) on the whole archive.
#include <gtest/gtest.h>

#include <random>

#include "adapters/archive/archive_file.hpp"
#include "adapters/archive/header_reader.hpp"
#include "adapters/archive/lzw_decode.hpp"
#include "adapters/archive/lzw_encode.hpp"
#include "adapters/archive/read_zoo_headers.hpp"
#include "adapters/archive/short_names.hpp"
#include "tests/support/adapters_support.hpp"
#include "tests/support/test_support.hpp"
#include "tests/support/zoo_read_back.hpp"

using namespace adapters;

namespace {

const std::string LSAR = "/usr/bin/lsar";
const std::string UNAR = "/usr/bin/unar";
constexpr size_t KIB = 1024;

std::string random_bytes(size_t size, unsigned alphabet = 256, unsigned seed = 7) {
  std::mt19937 generator(seed);
  std::string bytes(size, '\0');
  for (char& ch : bytes) ch = static_cast<char>('A' + generator() % alphabet - (alphabet == 256 ? 'A' : 0));
  return bytes;
}

std::string text(size_t size) {
  std::string out;
  for (int row = 1; out.size() < size; ++row) out += "line " + std::to_string(row) + " of the manual\r\n";
  return out.substr(0, size);
}

struct DataCase {
  const char* label;
  std::string data;
  int method;  // what the packer should choose
};

std::vector<DataCase> data_cases() {
  return {
      {"empty", "", 0},
      {"one byte", "x", 0},
      {"8 KiB text", text(8 * KIB), 1},
      {"8 KiB + 1 text", text(8 * KIB + 1), 1},
      {"1 MiB random", random_bytes(1024 * KIB), 0},
      {"1 MiB of one byte", std::string(1024 * KIB, 'z'), 1},
      // Four letters at random: the dictionary fills and is cleared many times over.
      {"1 MiB of four letters", random_bytes(1024 * KIB, 4), 1},
  };
}

std::string lzw_packed(const std::string& data, size_t piece) {
  LzwEncoder encoder;
  lzw_encode_start(encoder);
  std::string packed;
  for (size_t at = 0; at < data.size(); at += piece) {
    size_t size = std::min(piece, data.size() - at);
    lzw_encode(encoder, reinterpret_cast<const uint8_t*>(data.data() + at), size);
    packed += encoder.out;
    encoder.out.clear();
  }
  lzw_encode_finish(encoder);
  return packed + encoder.out;
}

// The archive unpacked whole by zoo.exe (through unar, when installed) into a fresh directory.
void expect_unpacked(const std::string& archive, const std::vector<std::pair<std::string, std::string>>& expected) {
  if (!have_program(UNAR)) return;
  TempDir out;
  ProgramRun run = run_program(adapter("zoo.exe"), {"-extract", archive}, out.path());
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(list_dir(out.path()).size(), expected.size());
  for (const auto& [name, data] : expected) EXPECT_TRUE(read_file(out.at(name)) == data) << name;
}

std::vector<std::string> scanned_names(const std::string& archive) {
  ArchiveFile file;
  MemberList list;
  EXPECT_TRUE(open_archive_file(archive, file));
  EXPECT_EQ(read_zoo_headers(file, list, 100000), HeaderResult::OK) << list.problem;
  close_archive_file(file);
  std::vector<std::string> names;
  for (const Member& member : list.members) names.push_back(member.name);
  return names;
}

// The archive holds exactly the members, by every reader we have.
void expect_members(const std::string& archive, const std::vector<std::pair<std::string, std::string>>& expected) {
  std::vector<ZooReadMember> members;
  std::string problem;
  ASSERT_TRUE(read_back_zoo(read_file(archive), members, problem)) << problem;
  ASSERT_EQ(members.size(), expected.size());
  std::vector<std::string> names;
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(members[i].name, expected[i].first);
    EXPECT_TRUE(members[i].data == expected[i].second) << expected[i].first;
    names.push_back(expected[i].first);
  }
  EXPECT_EQ(scanned_names(archive), names);
  EXPECT_EQ(run_program(adapter("zoo.exe"), {"-test", archive}).code, have_program(LSAR) ? 0 : 1);
  expect_unpacked(archive, expected);
}

ProgramRun pack_directory(const std::string& work, const std::string& archive) {
  return run_program(adapter("zoo.exe"), {"-add", archive, "*.*"}, work);
}

}  // namespace

TEST(ZooLzw, EveryStreamDecodesToItsInputWhateverThePieces) {
  for (const DataCase& c : data_cases()) {
    for (size_t piece : {size_t{1} << 16, size_t{1000}, size_t{1}}) {
      if (piece == 1 && c.data.size() > 64 * KIB) continue;
      std::string packed = lzw_packed(c.data, piece), unpacked, problem;
      ASSERT_TRUE(lzw_decode(packed, unpacked, c.data.size(), problem)) << c.label << ": " << problem;
      EXPECT_TRUE(unpacked == c.data) << c.label << " in pieces of " << piece;
      EXPECT_EQ(packed, lzw_packed(c.data, 1 << 16)) << c.label << ": the pieces changed the stream";
    }
  }
  // A stream cut short, or one not opening with a clear code, is refused.
  std::string packed = lzw_packed(text(8 * KIB), 4096), unpacked, problem;
  EXPECT_FALSE(lzw_decode(packed.substr(0, packed.size() / 2), unpacked, 8 * KIB, problem));
  EXPECT_FALSE(lzw_decode(std::string("\x41\x00\x00\x00", 4), unpacked, 8 * KIB, problem));
}

TEST(ZooPacker, EachMemberReadsBackByteForByteStoredWhenLzwDoesNotShrinkIt) {
  for (const DataCase& c : data_cases()) {
    TempDir dir;
    write_file(dir.at("WORK/member.dat"), c.data);
    ProgramRun run = pack_directory(dir.at("WORK"), dir.at("GAME.ZOO"));
    ASSERT_EQ(run.code, 0) << c.label << run.err;
    SCOPED_TRACE(c.label);
    expect_members(dir.at("GAME.ZOO"), {{"MEMBER.DAT", c.data}});
    std::vector<ZooReadMember> members;
    std::string problem;
    ASSERT_TRUE(read_back_zoo(read_file(dir.at("GAME.ZOO")), members, problem));
    EXPECT_EQ(members[0].method, c.method);
    EXPECT_EQ(list_dir(dir.path()), (std::vector<std::string>{"GAME.ZOO", "WORK"})) << "a temporary file was left";
  }
}

TEST(ZooPacker, TwoThousandSmallFilesAndNamesAtTheLimitsOfEightDotThree) {
  TempDir dir;
  std::vector<std::pair<std::string, std::string>> expected;
  for (int i = 0; i < 2000; ++i) {
    std::string name = "F" + std::to_string(10000 + i) + ".TXT";
    std::string data = text(static_cast<size_t>(i % 300));
    write_file(dir.at("WORK/" + name), data);
    expected.push_back({name, data});
  }
  for (const char* name : {"ABCDEFGH.XYZ", "A", "B.C", "NOEXT123"}) {
    write_file(dir.at(std::string("WORK/") + name), name);
    expected.push_back({name, name});
  }
  write_file(dir.at("WORK/Lower.md"), "lower case\r\n");
  expected.push_back({"LOWER.MD", "lower case\r\n"});
  std::sort(expected.begin(), expected.end());
  ASSERT_EQ(pack_directory(dir.at("WORK"), dir.at("MANY.ZOO")).code, 0);
  expect_members(dir.at("MANY.ZOO"), expected);
}

// unar 1.10.1 takes a field of each new LZW table from fresh heap memory and crashes when it
// holds a large value; glibc filling fresh memory with 0x7f bytes (perturb byte 128) makes
// that happen for every table. zoo.exe runs lsar and unar with fresh memory zeroed, whatever its own environment.
TEST(ZooPacker, LsarAndUnarReadEveryLzwMemberWhateverTheMallocSettingsAround) {
  if (!have_program(UNAR)) GTEST_SKIP() << "unar is not installed";
  TempDir dir;
  std::vector<std::pair<std::string, std::string>> expected;
  for (int i = 0; i < 4; ++i) expected.push_back({"PART" + std::to_string(i) + ".TXT", text(2000 + 500 * i)});
  for (const auto& [name, data] : expected) write_file(dir.at("WORK/" + name), data);
  ASSERT_EQ(pack_directory(dir.at("WORK"), dir.at("LZW.ZOO")).code, 0);
  setenv("GLIBC_TUNABLES", "glibc.malloc.perturb=128", 1);
  setenv("MALLOC_PERTURB_", "128", 1);
  ProgramRun test = run_program(adapter("zoo.exe"), {"-test", dir.at("LZW.ZOO")});
  TempDir out;
  ProgramRun extract = run_program(adapter("zoo.exe"), {"-extract", dir.at("LZW.ZOO")}, out.path());
  unsetenv("GLIBC_TUNABLES");
  unsetenv("MALLOC_PERTURB_");
  EXPECT_EQ(test.code, 0) << test.err;
  EXPECT_EQ(extract.code, 0) << extract.err;
  for (const auto& [name, data] : expected) EXPECT_TRUE(read_file(out.at(name)) == data) << name;
}

TEST(ZooPacker, OneFileAsCompressDatNamesItAndHostNamesBecomeEightDotThree) {
  TempDir dir;
  write_file(dir.at("UP/read.me"), text(3000));
  ASSERT_EQ(run_program(adapter("zoo.exe"), {"-add", dir.at("UP/READ.ZOO"), dir.at("UP/read.me")}).code, 0);
  expect_members(dir.at("UP/READ.ZOO"), {{"READ.ME", text(3000)}});

  struct NameCase {
    std::vector<std::string> host;
    std::vector<std::string> dos;
  };
  const NameCase cases[] = {
      {{"ABCDEFGH.XYZ", "a", "x.y"}, {"ABCDEFGH.XYZ", "A", "X.Y"}},
      {{"a long name.text", "two.dots.tar.gz"}, {"A_LONG_N.TEX", "TWO_DOTS.GZ"}},
      {{"readme.txt", "README.TXT"}, {"README.TXT", "README~1.TXT"}},
      {{"verylongname1.c", "verylongname2.c", "VERYLONG.C"}, {"VERYLO~1.C", "VERYLO~2.C", "VERYLONG.C"}},
      {{"caf\xc3\xa9.txt", ".txt", "+plus+"}, {"CAF__.TXT", "_TXT", "_PLUS_"}},
  };
  for (const NameCase& c : cases) EXPECT_EQ(dos_short_names(c.host), c.dos) << c.host[0];
}

TEST(ZooPacker, FailuresGiveOneAndLeaveNothingBehind) {
  TempDir dir;
  write_file(dir.at("WORK/A.TXT"), "a");
  write_file(dir.at("OLD.ZOO"), "old archive");
  ProgramRun exists = pack_directory(dir.at("WORK"), dir.at("OLD.ZOO"));
  EXPECT_EQ(exists.code, 1);
  EXPECT_NE(exists.err.find("exists already"), std::string::npos) << exists.err;
  EXPECT_EQ(read_file(dir.at("OLD.ZOO")), "old archive");
  EXPECT_EQ(pack_directory(dir.at("WORK"), dir.at("NO/SUCH/DIR/NEW.ZOO")).code, 1);
  write_file(dir.at("EMPTY/.hidden"), "");
  EXPECT_EQ(pack_directory(dir.at("EMPTY"), dir.at("NONE.ZOO")).code, 1);
  EXPECT_EQ(run_program(adapter("zoo.exe"), {"-add", dir.at("ONE.ZOO"), dir.at("WORK/MISSING.TXT")}).code, 1);
  EXPECT_EQ(list_dir(dir.path()), (std::vector<std::string>{"EMPTY", "OLD.ZOO", "WORK"}));
}
