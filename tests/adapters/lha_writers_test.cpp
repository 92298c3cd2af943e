// The LHA adapter on LZH archives as other systems' writers make them, built from bytes
// here: Amiga comments after a NUL in the name, Mac members led by a MacBinary header,
// Amiga self-extractors, directory entries that stop lhasa early, and links stored in a
// directory. Each is judged as lhasa (or, where lhasa stops short, 7-Zip) reads it.
#include <gtest/gtest.h>

#include "adapters/archive/lh5_encode.hpp"
#include "tests/support/adapters_archives.hpp"
#include "tests/support/adapters_support.hpp"
#include "tests/support/test_support.hpp"

namespace {

const std::string LHASA = "/usr/bin/lhasa";
const std::string SEVENZIP = "/usr/bin/7z";
constexpr uint32_t DOS_STAMP = 0x5A210000;             // 2025-01-01 00:00
constexpr uint32_t MAC_STAMP = 2082844800u + 1735689600u;  // the same day, from 1904

std::string le16(uint32_t value) { return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8 & 0xFF)}; }
std::string le32(uint32_t value) { return le16(value & 0xFFFF) + le16(value >> 16); }
std::string be32(uint32_t value) {
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16 & 0xFF), static_cast<char>(value >> 8 & 0xFF),
          static_cast<char>(value & 0xFF)};
}

struct RawMember {
  std::string name;  // the whole name field, a comment after a NUL included
  std::string data;  // the original bytes
  int level = 1;     // 0 or 1
  char os_id = 'A';  // level 1 only
  std::string method = "-lh0-";
  std::string packed = "";  // the packed bytes, for methods other than -lh0-
};

// One level-0 or level-1 member, no extended headers, with its header's check sum.
std::string raw_member(const RawMember& member) {
  const std::string& packed = member.method == "-lh0-" ? member.data : member.packed;
  std::string body = member.method + le32(packed.size()) + le32(member.data.size()) + le32(DOS_STAMP) + '\x20' +
                     static_cast<char>(member.level) + static_cast<char>(member.name.size()) + member.name +
                     le16(test_crc16(member.data));
  if (member.level == 1) body += member.os_id + le16(0);
  unsigned sum = 0;
  for (unsigned char ch : body) sum += ch;
  return std::string(1, static_cast<char>(body.size())) + static_cast<char>(sum & 0xFF) + body + packed;
}

std::string raw_archive(const std::vector<RawMember>& members) {
  std::string bytes;
  for (const RawMember& member : members) bytes += raw_member(member);
  return bytes + std::string(1, '\0');
}

std::string lh5_packed(const std::string& data) {
  auto encoder = adapters::make_lh5_encoder();
  std::string out;
  adapters::lh5_encode(*encoder, reinterpret_cast<const uint8_t*>(data.data()), data.size(), out);
  adapters::lh5_finish(*encoder, out);
  return out;
}

// A member as MacLHA stores a file: the MacBinary header naming it, the data fork and the
// resource fork, each padded to 128 bytes.
std::string macbinary(const std::string& name, const std::string& data_fork, const std::string& resource_fork) {
  std::string header(128, '\0');
  header[1] = static_cast<char>(name.size());
  header.replace(2, name.size(), name);
  header.replace(65, 8, "TEXTttxt");
  header.replace(83, 4, be32(data_fork.size()));
  header.replace(87, 4, be32(resource_fork.size()));
  header.replace(95, 4, be32(MAC_STAMP));
  auto padded = [](std::string fork) { return fork.append((128 - fork.size() % 128) % 128, '\0'); };
  return header + padded(data_fork) + padded(resource_fork);
}

struct LhaRun {
  int test;
  int extract;
  std::vector<std::pair<std::string, std::string>> files;  // what the unpacking left
};

LhaRun run_lha(const std::string& archive, const std::string& lha = adapter("lha.exe")) {
  TempDir work;
  LhaRun run;
  run.test = run_program(lha, {"t", "-m", "/n2", archive}).code;
  run.extract = run_program(lha, {"e", "/n2", archive, work.path() + "\\"}).code;
  run.files = files_in(work.path());
  if (tree_of(work.path()).size() != run.files.size()) run.files.push_back({"(not only files)", ""});
  return run;
}

using Files = std::vector<std::pair<std::string, std::string>>;

}  // namespace

// Amiga and MorphOS LHA keep a comment after the name, a NUL between: the file is written
// under the name alone, as lhasa writes it.
TEST(LhaWriters, ANameEndsAtItsFirstNulAndTheRestIsAComment) {
  SKIP_UNLESS_INSTALLED(LHASA);
  for (int level : {0, 1}) {
    TempDir dir;
    std::string comment_name = std::string("ReadMe.txt\0An Amiga comment", 27);
    write_file(dir.at("NOTE.LZH"), raw_archive({{comment_name, "hello\n", level}, {"Data.bin", "data", level}}));
    ASSERT_EQ(run_program(LHASA, {"t", dir.at("NOTE.LZH")}).code, 0) << level;
    LhaRun run = run_lha(dir.at("NOTE.LZH"));
    EXPECT_EQ(run.test, 0) << level;
    EXPECT_EQ(run.extract, 0) << level;
    EXPECT_EQ(run.files, (Files{{"Data.bin", "data"}, {"ReadMe.txt", "hello\n"}})) << level;
  }
}

// lhasa writes one fork of a Mac member whose MacBinary header names it and accounts for
// its size, and the whole member otherwise: the file it writes is the member, whole.
TEST(LhaWriters, AMacMemberArrivesAsTheForkLhasaWrites) {
  SKIP_UNLESS_INSTALLED(LHASA);
  std::string text(300, 'x');
  std::string block(256, 'b');  // a data fork of whole blocks: the forks' padding is the size's
  std::string resources(200, 'r');
  std::string proper = macbinary("Hello", text, "");
  std::string wrong_name = macbinary("Other", text, "");
  struct Case {
    const char* what;
    RawMember member;
    std::string written;  // what lhasa writes
  } cases[] = {
      {"a data fork, stored", {"Hello", proper, 1, 'm'}, text},
      {"a data fork, packed", {"Hello", proper, 1, 'm', "-lh5-", lh5_packed(proper)}, text},
      {"both forks: the data fork", {"Hello", macbinary("Hello", block, resources), 1, 'm'}, block},
      {"both forks, padded past the size", {"Hello", macbinary("Hello", text, resources), 1, 'm'},
       macbinary("Hello", text, resources)},
      {"only a resource fork", {"Hello", macbinary("Hello", "", resources), 1, 'm'}, resources},
      {"a header naming another file", {"Hello", wrong_name, 1, 'm'}, wrong_name},
      {"not made on a Mac", {"Hello", proper, 1, 'A'}, proper},
  };
  for (const Case& c : cases) {
    TempDir dir, by_lhasa;
    write_file(dir.at("MAC.LZH"), raw_archive({c.member, {"Plain.txt", "plain"}}));
    ASSERT_EQ(run_program(LHASA, {"xw=" + by_lhasa.path(), dir.at("MAC.LZH")}).code, 0) << c.what;
    ASSERT_EQ(read_file(by_lhasa.at("Hello")), c.written) << c.what;
    LhaRun run = run_lha(dir.at("MAC.LZH"));
    EXPECT_EQ(run.test, 0) << c.what;
    EXPECT_EQ(run.extract, 0) << c.what;
    EXPECT_EQ(run.files, (Files{{"Hello", c.written}, {"Plain.txt", "plain"}})) << c.what;
  }
}

// A Mac member cut short still fails, whichever size it comes to.
TEST(LhaWriters, AMacMemberWithDamagedDataFails) {
  SKIP_UNLESS_INSTALLED(LHASA);
  TempDir dir;
  std::string archive = raw_archive({{"Hello", macbinary("Hello", std::string(300, 'x'), ""), 1, 'm'}});
  write_file(dir.at("MAC.LZH"), flipped(archive, archive.find("xxxx") + 100, 1));
  LhaRun run = run_lha(dir.at("MAC.LZH"));
  EXPECT_EQ(run.test, 1);
  EXPECT_EQ(run.extract, 1);
  EXPECT_EQ(run.files, Files{});
}

// An Amiga self-extractor is a hunk executable with the archive further in; lhasa reads
// it, and so does the adapter. An archive further than 4 MiB in is not looked for.
TEST(LhaWriters, AnAmigaSelfExtractorIsReadAndAnArchiveFarBehindIsNot) {
  SKIP_UNLESS_INSTALLED(LHASA);
  TempDir dir;
  std::string archive = raw_archive({{"Game.dat", "game data"}, {"Info.txt", "info"}});
  std::string hunks = std::string("\x00\x00\x03\xF3\x00\x00\x00\x00", 8) + std::string(2000, '\x4E');
  write_file(dir.at("GAME.RUN"), hunks + archive);
  write_file(dir.at("FAR.LZH"), hunks + std::string(4 << 20, '\x4E') + archive);
  ASSERT_EQ(run_program(LHASA, {"t", dir.at("GAME.RUN")}).code, 0);
  LhaRun run = run_lha(dir.at("GAME.RUN"));
  EXPECT_EQ(run.test, 0);
  EXPECT_EQ(run.extract, 0);
  EXPECT_EQ(run.files, (Files{{"Game.dat", "game data"}, {"Info.txt", "info"}}));
  LhaRun far = run_lha(dir.at("FAR.LZH"));
  EXPECT_EQ(far.test, 1);
  EXPECT_EQ(far.extract, 1);
  EXPECT_EQ(far.files, Files{});
}

// A level-1 directory entry of a bare name makes lhasa stop, passing what it read so far;
// 7-Zip reads every member, and decides. A damaged member behind the entry still fails,
// and without 7-Zip the archive is not judged (120), never passed.
TEST(LhaWriters, WhereLhasaStopsShort7ZipDecides) {
  SKIP_UNLESS_INSTALLED(LHASA);
  SKIP_UNLESS_INSTALLED(SEVENZIP);
  TempDir dir;
  std::vector<RawMember> members = {{"A.txt", "first\n"}, {"B.txt", "second\n"}, {"Drawer", "", 1, 'A', "-lhd-"},
                                    {"C.txt", "third member\n"}};
  std::string archive = raw_archive(members);
  write_file(dir.at("DRAWER.LZH"), archive);
  write_file(dir.at("DAMAGED.LZH"), flipped(archive, archive.find("third") + 2, 1));
  TempDir by_lhasa;
  ASSERT_EQ(run_program(LHASA, {"xw=" + by_lhasa.path(), dir.at("DRAWER.LZH")}).code, 0);
  ASSERT_EQ(tree_of(by_lhasa.path()), (std::vector<std::string>{"A.txt", "B.txt"})) << "lhasa stops at the entry";
  ASSERT_EQ(run_program(SEVENZIP, {"t", dir.at("DRAWER.LZH")}).code, 0);

  LhaRun run = run_lha(dir.at("DRAWER.LZH"));
  EXPECT_EQ(run.test, 0);
  EXPECT_EQ(run.extract, 0);
  EXPECT_EQ(run.files, (Files{{"A.txt", "first\n"}, {"B.txt", "second\n"}, {"C.txt", "third member\n"}}));

  LhaRun damaged = run_lha(dir.at("DAMAGED.LZH"));
  EXPECT_EQ(damaged.test, 1);
  EXPECT_EQ(damaged.extract, 1);
  EXPECT_EQ(damaged.files, Files{});

  AdapterCopy without("7z = " + dir.at("no-such-7z") + "\n");
  LhaRun unjudged = run_lha(dir.at("DRAWER.LZH"), without.path("lha.exe"));
  EXPECT_EQ(unjudged.test, 120);
  EXPECT_EQ(unjudged.extract, 120);
  EXPECT_EQ(unjudged.files, Files{});
}

// A link is judged against the directory it was stored in: "dir2/link -> ../file2" stays
// inside the archive's tree and is dropped from the flat unpack; one that leaves the tree
// fails the archive.
TEST(LhaWriters, ALinkIsJudgedWhereItWasStored) {
  SKIP_UNLESS_INSTALLED(LHASA);
  struct Case {
    std::string link;
    std::string target;
    int code;
  } cases[] = {
      {"dir2/symlink2", "../file2", 0},
      {"dir2/deeper/link", "../../file2", 0},
      {"dir2/symlink2", "../../file2", 1},
      {"symlink2", "../file2", 1},
  };
  for (const Case& c : cases) {
    TempDir dir;
    write_file(dir.at("LINKS.LZH"), lzh_bytes({{"file2", "two\n"}, {c.link, c.target, true}}, 2));
    ASSERT_EQ(run_program(LHASA, {"t", dir.at("LINKS.LZH")}).code, 0) << c.link;
    LhaRun run = run_lha(dir.at("LINKS.LZH"));
    EXPECT_EQ(run.test, c.code) << c.link << " -> " << c.target;
    EXPECT_EQ(run.extract, c.code) << c.link << " -> " << c.target;
    Files left = c.code == 0 ? Files{{"file2", "two\n"}} : Files{};
    EXPECT_EQ(run.files, left) << c.link << " -> " << c.target;
  }
}

// An archive that stops lhasa early is no way past the header check for 7-Zip: a member
// behind the directory entry that climbs out fails before either tool runs, and the files
// beside the target stay as they were.
TEST(LhaWriters, AnArchiveThatStopsLhasaStillHasItsMembersChecked) {
  SKIP_UNLESS_INSTALLED(LHASA);
  SKIP_UNLESS_INSTALLED(SEVENZIP);
  std::vector<RawMember> attacks[] = {
      {{"A.txt", "first\n"}, {"Drawer", "", 1, 'A', "-lhd-"}, {"..\\Victim.txt", "overwritten\n", 0}},
      {{"A.txt", "first\n"}, {"Drawer", "", 1, 'A', "-lhd-"}, {"Drawer\\..\\..\\Victim.txt", "overwritten\n", 0}},
  };
  for (const std::vector<RawMember>& attack : attacks) {
    TempDir box;
    write_file(box.at("Victim.txt"), "victim\n");
    write_file(box.at("up/HOSTILE.LZH"), raw_archive(attack));
    write_file(box.at("up/work/.keep"), "");
    std::vector<std::string> before = file_states(box.path());
    EXPECT_EQ(run_program(adapter("lha.exe"), {"t", "-m", "/n2", box.at("up/HOSTILE.LZH")}).code, 1);
    EXPECT_EQ(run_program(adapter("lha.exe"), {"e", "/n2", box.at("up/HOSTILE.LZH"), box.at("up/work") + "\\"}).code,
              1);
    EXPECT_EQ(file_states(box.path()), before);
    EXPECT_EQ(read_file(box.at("Victim.txt")), "victim\n");
    EXPECT_EQ(tree_of(box.at("up/work")), std::vector<std::string>{".keep"});
  }
}
