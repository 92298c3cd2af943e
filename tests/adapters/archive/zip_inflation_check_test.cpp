// The ZIP test's hold on what members inflate to: our own reading of stored and deflated
// members, and PKUNZIP failing an archive whose member makes more bytes than its headers
// declare, however little or much more, long before unzip would have inflated it all.
#include <gtest/gtest.h>

#include "adapters/archive/archive_file.hpp"
#include "adapters/archive/header_reader.hpp"
#include "adapters/archive/read_zip_headers.hpp"
#include "adapters/archive/zip_member_data.hpp"
#include "common/check_status.hpp"
#include "tests/support/adapters_archives.hpp"
#include "tests/support/adapters_support.hpp"
#include "tests/support/deflated_zip.hpp"
#include "tests/support/test_support.hpp"

using namespace adapters;

namespace {

const std::string ZIP = "/usr/bin/zip";
const std::string UNZIP = "/usr/bin/unzip";

std::string text(size_t length) {
  std::string bytes;
  for (size_t i = 0; bytes.size() < length; ++i) bytes += "line " + std::to_string(i) + " of the member\r\n";
  return bytes.substr(0, length);
}

// A deflated member whose headers declare declared bytes (and the check sum of the data).
PackedZipMember declaring(const std::string& name, const std::string& data, uint32_t declared) {
  PackedZipMember member = honest_member(name, data);
  member.size = declared;
  return member;
}

PackedZipMember stored(const std::string& name, const std::string& data, uint32_t declared) {
  return {name, data, 0, test_crc32(data), declared};
}

// The verdict of our own reading on the one member of the archive.
DataCheck data_check_of(const std::string& archive_bytes) {
  TempDir dir;
  write_file(dir.at("ONE.ZIP"), archive_bytes);
  ArchiveFile file;
  EXPECT_TRUE(open_archive_file(dir.at("ONE.ZIP"), file));
  MemberList list;
  EXPECT_EQ(read_zip_headers(file, list, 10), HeaderResult::OK) << list.problem;
  ZipDataReader reader;
  EXPECT_TRUE(open_zip_data_reader(file, reader));
  DataCheck check = list.members.size() == 1 ? check_zip_member_data(reader, list.members[0]) : DataCheck::UNREADABLE;
  close_archive_file(file);
  return check;
}

// What a directory holds: every entry, and the bytes of the files in it.
std::pair<std::vector<std::string>, std::vector<std::pair<std::string, std::string>>> contents(const std::string& dir) {
  return {tree_of(dir), files_in(dir)};
}

}  // namespace

TEST(ZipMemberData, EachMembersDataIsHeldToItsHeaders) {
  const std::string data = text(5000);
  PackedZipMember bad_crc = honest_member("M", data);
  bad_crc.crc ^= 1;
  PackedZipMember cut = honest_member("M", data);
  cut.packed.resize(cut.packed.size() / 2);
  PackedZipMember bzip2 = honest_member("M", data);
  bzip2.method = 12;
  struct Case {
    const char* what;
    PackedZipMember member;
    DataCheck check;
  } cases[] = {
      {"deflated, honest", honest_member("M", data), DataCheck::SOUND},
      {"deflated, one byte more than declared", declaring("M", data, 4999), DataCheck::LONGER},
      {"deflated, one byte less than declared", declaring("M", data, 5001), DataCheck::SHORTER},
      {"deflated, declared empty", declaring("M", data, 0), DataCheck::LONGER},
      {"deflated, another check sum", bad_crc, DataCheck::BAD_CRC},
      {"deflated, the stream cut short", cut, DataCheck::RUNS_ON},
      {"deflated, not a deflate stream", {"M", std::string(40, '\xFF'), 8, 0, 40}, DataCheck::BAD_DATA},
      {"stored, honest", stored("M", data, 5000), DataCheck::SOUND},
      {"stored, one byte more than declared", stored("M", data, 4999), DataCheck::LONGER},
      {"stored, empty", stored("M", "", 0), DataCheck::SOUND},
      {"bzip2: left to the tool", bzip2, DataCheck::NOT_READ_HERE},
  };
  for (const Case& c : cases) EXPECT_EQ(data_check_of(packed_zip_bytes({c.member})), c.check) << c.what;
}

// Members far longer than one buffer, on either side of the declared size.
TEST(ZipMemberData, ABufferEdgeHidesNoExcessByte) {
  const std::string data = text(3 * ZIP_DATA_BUFFER + 1);
  const uint32_t length = static_cast<uint32_t>(data.size());
  EXPECT_EQ(data_check_of(packed_zip_bytes({declaring("M", data, length)})), DataCheck::SOUND);
  EXPECT_EQ(data_check_of(packed_zip_bytes({declaring("M", data, length - 1)})), DataCheck::LONGER);
  EXPECT_EQ(data_check_of(packed_zip_bytes({stored("M", data, length - 1)})), DataCheck::LONGER);
  uint32_t crc = 0;
  std::string zeros = deflated_zeros(64, crc);
  EXPECT_EQ(data_check_of(packed_zip_bytes({{"Z", zeros, 8, crc, 64u << 20}})), DataCheck::SOUND);
  EXPECT_EQ(data_check_of(packed_zip_bytes({{"Z", zeros, 8, crc, (64u << 20) - 1}})), DataCheck::LONGER);
}

// As velmoro calls it: PKUNZIP -t on the archive. A member that inflates past what its
// headers declare is an error in the archive (3) wherever it lies and whatever unzip would
// say; honest archives, of every method, keep unzip's verdict. Nothing is written.
TEST(PkunzipInflation, AMemberInflatingPastItsDeclaredSizeIsDamaged) {
  SKIP_UNLESS_INSTALLED(UNZIP);
  SKIP_UNLESS_INSTALLED(ZIP);
  TempDir dir;
  const std::string a = text(1000), b = text(20000);
  write_file(dir.at("in/T.TXT"), b);
  ASSERT_EQ(run_program(ZIP, {"-j", "-q", "-Z", "bzip2", dir.at("BZIP2.ZIP"), dir.at("in/T.TXT")}).code, 0);
  std::string bzip2 = read_file(dir.at("BZIP2.ZIP"));
  struct Case {
    const char* name;
    std::string bytes;
    int code;
  } cases[] = {
      {"SOUND.ZIP",
       packed_zip_bytes({honest_member("A.TXT", a), honest_member("B.TXT", b), stored("C.TXT", a, 1000)}), 0},
      {"ONEMORE.ZIP", packed_zip_bytes({declaring("A.TXT", a, 999)}), 3},
      {"LAST.ZIP",
       packed_zip_bytes({honest_member("A.TXT", a), honest_member("B.TXT", b), declaring("C.TXT", b, 1000)}), 3},
      {"STORED.ZIP", packed_zip_bytes({honest_member("A.TXT", a), stored("B.TXT", a, 999)}), 3},
      {"BZIP2.ZIP", bzip2, 0},
      {"BADBZIP2.ZIP", flipped(bzip2, bzip2.size() / 2), 3},
  };
  for (const Case& c : cases) write_file(dir.at(c.name), c.bytes);
  auto before = contents(dir.path());
  for (const Case& c : cases) {
    ProgramRun run = run_program(adapter("pkunzip.exe"), {"-t", dir.at(c.name)});
    EXPECT_EQ(run.code, c.code) << c.name << "\n" << run.out << run.err;
  }
  EXPECT_EQ(contents(dir.path()), before);
}

// A member declaring 1,000 bytes that inflates to 4 GiB, which unzip takes many seconds to
// inflate: with a time limit of 5 s the test would end as not made (120) were unzip left
// to it; it ends as damaged (3), naming the member, and writes nothing.
TEST(PkunzipInflation, ABombIsStoppedAsSoonAsItPassesItsDeclaredSize) {
  SKIP_UNLESS_INSTALLED(UNZIP);
  AdapterCopy tools("time_limit = 5\n");
  TempDir dir;
  uint32_t crc = 0;
  std::string zeros = deflated_zeros(4095, crc);
  write_file(dir.at("BOMB.ZIP"), packed_zip_bytes({{"README.TXT", text(1000), 0, test_crc32(text(1000)), 1000},
                                                   {"BOMB.DAT", zeros, 8, crc, 1000}}));
  auto before = contents(dir.path());
  ProgramRun run = run_program(tools.path("pkunzip.exe"), {"-t", dir.at("BOMB.ZIP")});
  EXPECT_EQ(run.code, 3) << run.out << run.err;
  EXPECT_NE(run.err.find("BOMB.DAT"), std::string::npos) << run.err;
  EXPECT_TRUE(contents(dir.path()) == before);  // megabytes: not printed
}

namespace {

// A ZIP of one member packed by zip with bzip2 (a method zlib does not know) from data.
std::string bzip2_zip(const std::string& data) {
  TempDir dir;
  write_file(dir.at("BIG.DAT"), data);
  EXPECT_EQ(run_program(ZIP, {"-q", "-X", "-Z", "bzip2", dir.at("B.ZIP"), "BIG.DAT"}, dir.path()).code, 0);
  return read_file(dir.at("B.ZIP"));
}

// The first member's original size, in its central entry and its local header, set to declared.
std::string zip_declaring(std::string bytes, uint32_t declared) {
  for (const auto& [signature, at] : {std::pair<std::string, size_t>{"PK\x01\x02", 24}, {"PK\x03\x04", 22}}) {
    size_t header = bytes.find(signature);
    for (int i = 0; i < 4; ++i) bytes[header + at + i] = static_cast<char>((declared >> (8 * i)) & 0xFF);
  }
  return bytes;
}

}  // namespace

// Members of methods zlib does not know are tested by unzip writing every member out to a
// pipe that the adapter counts: more bytes than the members declare stop it at once, as
// damaged; otherwise unzip's verdict stands, as for its own test (which passes a member
// one byte shorter than declared whose check sum is right).
TEST(PkunzipInflation, AMemberOfAMethodOnlyUnzipKnowsIsHeldToItsDeclaredSizeToo) {
  SKIP_UNLESS_INSTALLED(UNZIP);
  SKIP_UNLESS_INSTALLED(ZIP);
  const std::string data = text(50000);
  const std::string sound = bzip2_zip(data);
  const std::string zeros = bzip2_zip(std::string(8u << 20, '\0'));
  struct Case {
    const char* name;
    std::string bytes;
    int code;
  } cases[] = {
      {"SOUND.ZIP", sound, 0},
      {"ONEMORE.ZIP", zip_declaring(sound, 49999), 3},
      {"ONELESS.ZIP", zip_declaring(sound, 50001), 0},
      {"BOMB.ZIP", zip_declaring(zeros, 1000), 3},
      {"DAMAGED.ZIP", flipped(sound, sound.size() / 2), 3},
  };
  TempDir dir;
  for (const Case& c : cases) write_file(dir.at(c.name), c.bytes);
  auto before = contents(dir.path());
  for (const Case& c : cases) {
    ProgramRun run = run_program(adapter("pkunzip.exe"), {"-t", dir.at(c.name)});
    EXPECT_EQ(run.code, c.code) << c.name << "\n" << run.out << run.err;
  }
  ProgramRun bomb = run_program(adapter("pkunzip.exe"), {"-t", dir.at("BOMB.ZIP")});
  EXPECT_NE(bomb.err.find("runs past the 1000 bytes"), std::string::npos) << bomb.err;
  EXPECT_TRUE(contents(dir.path()) == before);
}

// The streamed test is no verdict when unzip hangs without writing, or is missing: the
// check was not made (120).
TEST(PkunzipInflation, AStreamedTestThatCannotBeMadeIsNoVerdict) {
  SKIP_UNLESS_INSTALLED(ZIP);
  TempDir dir;
  write_file(dir.at("SOUND.ZIP"), bzip2_zip(text(50000)));
  const struct {
    std::string settings;
    const char* says;
  } cases[] = {
      {"time_limit = 1\nunzip = " + std::string(HANG_TOOL_PATH) + "\n", "ran longer than the time limit"},
      {"unzip = " + dir.at("missing/unzip") + "\n", "cannot start"},
  };
  for (const auto& c : cases) {
    AdapterCopy tools(c.settings);
    ProgramRun run = run_program(tools.path("pkunzip.exe"), {"-t", dir.at("SOUND.ZIP")});
    EXPECT_EQ(run.code, CHECK_NOT_MADE) << c.settings << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
  }
}

namespace {

std::string le32_bytes(uint32_t value) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  return bytes;
}

uint16_t le16_at(const std::string& bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8));
}

// The first member's original size set to declared: ARC's at 25 of its header.
std::string arc_declaring(std::string bytes, uint32_t declared) { return bytes.replace(25, 4, le32_bytes(declared)); }

// ZOO's first directory entry starts at 42; its original size at 20 of it.
std::string zoo_declaring(std::string bytes, uint32_t declared) {
  return bytes.replace(42 + 20, 4, le32_bytes(declared));
}

// ARJ's first member header follows the main header; its original size is at 16 of the
// basic header, whose CRC-32 follows it.
std::string arj_declaring(std::string bytes, uint32_t declared) {
  size_t member = 4 + le16_at(bytes, 2) + 4 + 2;
  size_t basic = member + 4, basic_size = le16_at(bytes, member + 2);
  bytes.replace(basic + 16, 4, le32_bytes(declared));
  return bytes.replace(basic + basic_size, 4, le32_bytes(test_crc32(bytes.substr(basic, basic_size))));
}

// A packed member made by the Debian packer (arj a, arc a) from the text, "" when it is missing.
std::string packed_by(const std::string& packer, const std::vector<std::string>& words, const std::string& text) {
  if (!have_program(packer)) return "";
  TempDir dir;
  write_file(dir.at("LONG.TXT"), text);
  std::vector<std::string> args = words;
  args.insert(args.end(), {dir.at("OUT"), "LONG.TXT"});
  EXPECT_EQ(run_program(packer, args, dir.path()).code, 0) << packer;
  for (const std::string& name : list_dir(dir.path())) {
    if (name.rfind("OUT", 0) == 0) return read_file(dir.at(name));
  }
  ADD_FAILURE() << packer << " made no archive";
  return "";
}

}  // namespace

// The other formats' tools stop at a packed member's declared size themselves, so a member
// whose data runs past it fails their test on its check sum (as long as the check sum of
// the declared bytes differs from the whole's, which for data of zero bytes it does not);
// arj copies a stored member whole and passes it, so the ARJ header check fails it.
TEST(ArchiveTests, AMemberLongerThanItsDeclaredSizeFailsEveryFormatsTest) {
  const std::string data = text(3000);
  const std::vector<TestMember> members = {{"LONG.TXT", data}, {"NEXT.TXT", "next\r\n"}};
  const std::string arj_packed = packed_by("/usr/bin/arj", {"a", "-i", "-y"}, text(200000));
  const std::string arc_packed = packed_by("/usr/bin/arc", {"a"}, text(200000));
  struct Case {
    const char* adapter;
    std::vector<std::string> words;
    const char* tool;
    const char* name;
    std::string bytes;
    int code;
  } cases[] = {
      {"arj.exe", {"t"}, "/usr/bin/arj", "LONG.ARJ", arj_declaring(arj_bytes(members), 1000), 3},
      {"pkunpak.exe", {"-t"}, "/usr/bin/nomarch", "LONG.ARC", arc_declaring(arc_bytes(members), 1000), 1},
      {"pak.exe", {"T"}, "/usr/bin/nomarch", "LONG.PAK", arc_declaring(arc_bytes(members), 1000), 1},
      {"zoo.exe", {"-test"}, "/usr/bin/lsar", "LONG.ZOO", zoo_declaring(zoo_bytes(members), 1000), 1},
      {"arj.exe", {"t"}, "/usr/bin/arj", "PACKED.ARJ", arj_packed.empty() ? "" : arj_declaring(arj_packed, 1000), 3},
      {"pkunpak.exe", {"-t"}, "/usr/bin/nomarch", "PACKED.ARC",
       arc_packed.empty() ? "" : arc_declaring(arc_packed, 1000), 1},
  };
  TempDir dir;
  for (const Case& c : cases) write_file(dir.at(c.name), c.bytes);
  auto before = contents(dir.path());
  for (const Case& c : cases) {
    if (!have_program(c.tool) || c.bytes.empty()) continue;
    std::vector<std::string> args = c.words;
    args.push_back(dir.at(c.name));
    ProgramRun run = run_program(adapter(c.adapter), args);
    EXPECT_EQ(run.code, c.code) << c.name << "\n" << run.out << run.err;
  }
  EXPECT_EQ(contents(dir.path()), before);
}
