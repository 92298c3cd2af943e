// Our tar header reader: archives GNU tar writes in its GNU and pax formats, plain and
// through each compressor; names and link targets a GNU long-name or pax header gives in
// place of the header's own; and the forms it leaves to lsar, built from bytes.
#include "adapters/archive/read_tar_headers.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/adapters_archives.hpp"
#include "tests/support/test_support.hpp"

using namespace adapters;

namespace {

constexpr size_t BLOCK = 512;
constexpr uint64_t PLENTY = 1 << 30;

// The entry with its type flag changed and its check sum made anew.
std::string retyped(std::string entry, char type) {
  entry[156] = type;
  std::string sum_field(8, ' ');
  entry.replace(148, 8, sum_field);
  unsigned sum = 0;
  for (size_t i = 0; i < BLOCK; ++i) sum += static_cast<unsigned char>(entry[i]);
  char text[8];
  std::snprintf(text, sizeof text, "%06o", sum);
  entry.replace(148, 7, std::string(text, 6) + '\0');
  return entry;
}

// A GNU long-name ('L'/'K') or pax ('x'/'g') header holding data.
std::string meta_entry(char type, const std::string& data) { return retyped(tar_entry("././@Meta", data), type); }

std::string pax_record(const std::string& key, const std::string& value) {
  std::string body = " " + key + "=" + value + "\n";
  size_t length = body.size() + 1;
  while (std::to_string(length).size() + body.size() != length) ++length;
  return std::to_string(length) + body;
}

HeaderResult read_bytes(const std::string& bytes, MemberList& list, TarPacking packing = TarPacking::PLAIN,
                        long long max_entries = 10, uint64_t most = PLENTY) {
  TempDir dir;
  write_file(dir.at("a.tar"), bytes);
  return read_tar_headers(dir.at("a.tar"), packing, max_entries, most, list);
}

struct Packing {
  const char* option;
  TarPacking packing;
};

const Packing PACKINGS[] = {
    {"", TarPacking::PLAIN}, {"-z", TarPacking::GZIP}, {"-j", TarPacking::BZIP2}, {"-J", TarPacking::XZ}};

}  // namespace

TEST(ReadTarHeaders, ArchivesOfGnuTarInBothFormatsThroughEachCompressor) {
  TempDir dir;
  std::string deep = std::string(120, 'd');
  write_file(dir.at("src/" + deep + "/LONG_NAMED_FILE.TXT"), std::string(1000, 'x'));
  write_file(dir.at("src/A.TXT"), "a");
  ASSERT_EQ(run_program("/bin/ln", {"-s", deep + "/LONG_NAMED_FILE.TXT", dir.at("src/LINK")}).code, 0);
  for (const char* format : {"--format=gnu", "--format=pax"}) {
    for (const Packing& packing : PACKINGS) {
      SCOPED_TRACE(std::string(format) + " " + packing.option);
      std::vector<std::string> args = {"-c", format, "-f", dir.at("a.tar"), "-C", dir.at("src"), "A.TXT", deep, "LINK"};
      if (*packing.option) args.insert(args.begin(), packing.option);
      ASSERT_EQ(run_program("/usr/bin/tar", args).code, 0);
      MemberList list;
      ASSERT_EQ(read_tar_headers(dir.at("a.tar"), packing.packing, 10, PLENTY, list), HeaderResult::OK) << list.problem;
      ASSERT_EQ(list.members.size(), 4u);
      EXPECT_EQ(list.members[0].name, "A.TXT");
      EXPECT_EQ(list.members[0].size, 1u);
      EXPECT_EQ(list.members[1].kind, MemberKind::DIRECTORY);
      EXPECT_EQ(list.members[2].name, deep + "/LONG_NAMED_FILE.TXT");
      EXPECT_EQ(list.members[2].kind, MemberKind::FILE);
      EXPECT_EQ(list.members[2].size, 1000u);
      EXPECT_EQ(list.members[3].kind, MemberKind::LINK);
      EXPECT_EQ(list.members[3].link_target, deep + "/LONG_NAMED_FILE.TXT");
      EXPECT_TRUE(list.whole);
    }
  }
}

TEST(ReadTarHeaders, LongNameAndPaxHeadersOverrideTheHeadersOwnFields) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string name;
    MemberKind kind;
    std::string target;
    uint64_t size;
  };
  const Case cases[] = {
      {"a GNU long name", meta_entry('L', "../EVIL.TXT") + tar_entry("GOOD.TXT", "evil") + tar_end(), "../EVIL.TXT",
       MemberKind::FILE, "", 4},
      {"a GNU long link", meta_entry('K', "/etc/passwd") + tar_entry("L", "", '2', "INSIDE") + tar_end(), "L",
       MemberKind::LINK, "/etc/passwd", 0},
      {"a pax path", meta_entry('x', pax_record("path", "../EVIL.TXT")) + tar_entry("GOOD.TXT", "evil") + tar_end(),
       "../EVIL.TXT", MemberKind::FILE, "", 4},
      {"a pax link path",
       meta_entry('x', pax_record("linkpath", "../../OUT")) + tar_entry("L", "", '2', "INSIDE") + tar_end(), "L",
       MemberKind::LINK, "../../OUT", 0},
      {"a hard link's target", tar_entry("H", "", '1', "/etc/shadow") + tar_end(), "H", MemberKind::SPECIAL,
       "/etc/shadow", 0},
      {"a global pax header of other keys",
       meta_entry('g', pax_record("comment", "hi")) + tar_entry("A.TXT", "a") + tar_end(), "A.TXT", MemberKind::FILE,
       "", 1},
      {"a device", tar_entry("DEV", "", '3') + tar_end(), "DEV", MemberKind::SPECIAL, "", 0},
      {"the end blocks missing", tar_entry("A.TXT", "a"), "A.TXT", MemberKind::FILE, "", 1},
  };
  for (const Case& c : cases) {
    MemberList list;
    ASSERT_EQ(read_bytes(c.bytes, list), HeaderResult::OK) << c.what << ": " << list.problem;
    ASSERT_EQ(list.members.size(), 1u) << c.what;
    EXPECT_EQ(list.members[0].name, c.name) << c.what;
    EXPECT_EQ(list.members[0].kind, c.kind) << c.what;
    EXPECT_EQ(list.members[0].link_target, c.target) << c.what;
    EXPECT_EQ(list.members[0].size, c.size) << c.what;
  }
}

TEST(ReadTarHeaders, FormsLeftToLsarAndTheLimits) {
  std::string sound = tar_entry("A.TXT", "a") + tar_end();
  std::string bad_sum = sound;
  bad_sum[0] = 'B';
  std::string gz = run_program("/bin/sh", {"-c", "printf 'not really' | gzip -c"}).out;
  struct Case {
    const char* what;
    std::string bytes;
    TarPacking packing;
  };
  const Case cases[] = {
      {"a check sum that does not add up", bad_sum, TarPacking::PLAIN},
      {"a sparse file", retyped(tar_entry("S", "s"), 'S') + tar_end(), TarPacking::PLAIN},
      {"a volume label", retyped(tar_entry("V", ""), 'V') + tar_end(), TarPacking::PLAIN},
      {"a global pax path", meta_entry('g', pax_record("path", "X")) + sound, TarPacking::PLAIN},
      {"a sparse pax key", meta_entry('x', pax_record("GNU.sparse.size", "9")) + sound, TarPacking::PLAIN},
      {"a broken pax record", meta_entry('x', "99 path=X\n") + sound, TarPacking::PLAIN},
      {"a lone zero block before a header", std::string(BLOCK, '\0') + sound, TarPacking::PLAIN},
      {"cut short in a member's data", tar_entry("A.TXT", std::string(2000, 'a')).substr(0, 1024), TarPacking::PLAIN},
      {"a directory holding data", retyped(tar_entry("D", "data"), '5') + tar_end(), TarPacking::PLAIN},
      {"a gzip stream that is no tar", gz, TarPacking::GZIP},
      {"a gzip stream cut short", run_program("/bin/sh", {"-c", "head -c 4096 /dev/zero | gzip -c"}).out.substr(0, 20),
       TarPacking::GZIP},
  };
  for (const Case& c : cases) {
    MemberList list;
    EXPECT_EQ(read_bytes(c.bytes, list, c.packing), HeaderResult::NOT_READ) << c.what;
    EXPECT_FALSE(list.problem.empty()) << c.what;
  }
  MemberList list;
  std::string three = tar_entry("A", "a") + tar_entry("B", "b") + tar_entry("C", "c") + tar_end();
  EXPECT_EQ(read_bytes(three, list, TarPacking::PLAIN, 1), HeaderResult::TOO_MANY);
  EXPECT_EQ(list.members.size(), 2u) << "one past the limit, so that the limit shows";
  EXPECT_EQ(read_bytes(tar_entry("Z", std::string(100000, 'z')) + tar_end(), list, TarPacking::PLAIN, 10, 50000),
            HeaderResult::NOT_READ)
      << "a stream past the bytes allowed";
}
