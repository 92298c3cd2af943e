// The LZH archives of the LHA adapter's tests, in every shape they take there (header
// levels 0 to 3, our packer's -lh5-, directory entries, links, comments after a NUL,
// self-extractors, damage of every kind), judged three ways: by the adapter's test, by
// lhasa's (its pass counts when it names every plain file tested) and by 7-Zip's. The
// adapter's verdict must be theirs; where it differs on purpose, the case says why.
#include <gtest/gtest.h>

#include "tests/support/adapters_archives.hpp"
#include "tests/support/adapters_support.hpp"
#include "tests/support/lzh_shapes.hpp"
#include "tests/support/test_support.hpp"

namespace {

const std::string LHASA = "/usr/bin/lhasa";
const std::string SEVENZIP = "/usr/bin/7z";

std::string le16(uint32_t value) { return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8 & 0xFF)}; }

std::string text_of(int lines) {
  std::string text;
  for (int i = 1; i <= lines; ++i) text += "line " + std::to_string(i) + " of a text that packs\r\n";
  return text;
}

const std::string AMIGA_HUNKS = std::string("\x00\x00\x03\xF3\x00\x00\x00\x00", 8) + std::string(2000, '\x4E');

std::string be32(uint32_t value) {
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16 & 0xFF), static_cast<char>(value >> 8 & 0xFF),
          static_cast<char>(value & 0xFF)};
}

// A member as MacLHA stores a file: the MacBinary header naming it, then its data fork
// padded to 128 bytes.
std::string macbinary(const std::string& name, std::string data_fork) {
  std::string header(128, '\0');
  header[1] = static_cast<char>(name.size());
  header.replace(2, name.size(), name);
  header.replace(65, 8, "TEXTttxt");
  header.replace(83, 4, be32(data_fork.size()));
  return header + data_fork.append((128 - data_fork.size() % 128) % 128, '\0');
}

struct Sample {
  const char* what;
  std::string bytes;
  int files;                             // the plain files lhasa must name as tested
  bool sound;                            // the adapter's verdict
  const char* lhasa_differs = nullptr;   // why lhasa's verdict is not the adapter's
  const char* sevenzip_differs = nullptr;
  const char* file = "A.LZH";            // 7-Zip looks behind a program only in an .EXE
};

std::vector<Sample> samples() {
  const std::string end = lzh_end();
  const std::string hello = "hello\r\n", long_text = text_of(200);
  LzhShape file{"A.TXT", hello};
  std::string two_levels[3];
  for (int level = 0; level < 3; ++level) {
    two_levels[level] = lzh_bytes({{"README.TXT", "read me\r\n"}, {"DATA/GAME.DAT", text_of(50)}}, level);
  }
  std::string packed = lzh_level1({"LONG.TXT", long_text, "-lh5-", {}, 'M'}) + lzh_level1({"S.TXT", "x", "-lh0-", {}, 'M'}) + end;
  std::string stored = lzh_level0(file) + end;
  std::string link_mode = le16(0120777);
  const char* lax = "lhasa passes bytes that hold no sound archive";
  const char* stops = "lhasa stops quietly at a directory entry of a bare name; 7-Zip reads on";
  return {
      {"level 0, the builders' archive", two_levels[0], 2, true},
      {"level 1, the builders' archive", two_levels[1], 2, true},
      {"level 2, the builders' archive", two_levels[2], 2, true},
      {"level 3", lzh_level3(file) + end, 1, true, nullptr, "7-Zip reads no level 3 header"},
      {"-lh5- and -lh0- from our packer", packed, 2, true},
      {"-lh5- at level 2 with Unix extensions",
       lzh_level2({"LONG.TXT", long_text, "-lh5-", {lzh_mode(0100644), {0x54, "\x01\x02\x03\x04"}}}) + end, 1, true},
      {"an empty member", lzh_level0({"EMPTY.TXT", ""}) + end, 1, true},
      {"directories with their paths ending in a separator",
       lzh_level0({"SUB\\", "", "-lhd-"}) + lzh_level2({"", "", "-lhd-", {{0x02, "D2\xFF"}}}) + lzh_level0(file) + end,
       1, true},
      {"a directory entry of a bare name between files",
       lzh_level1({"A.txt", "first\n", "-lh0-", {}, 'A'}) + lzh_level1({"Drawer", "", "-lhd-", {}, 'A'}) +
           lzh_level1({"C.txt", "third member\n", "-lh0-", {}, 'A'}) + end,
       2, true, stops},
      {"nothing but a file behind a directory entry of a bare name",
       lzh_level1({"Drawer", "", "-lhd-", {}, 'A'}) + lzh_level1({"C.TXT", hello, "-lh0-", {}, 'A'}) + end, 1, false,
       nullptr, "lhasa unpacks none of it, and 7-Zip is asked only after lhasa delivered some members"},
      {"a level 0 directory entry of no name before a file", lzh_level0({"", "", "-lhd-"}) + lzh_level0(file) + end, 1,
       false, nullptr, "7-Zip reads on; lhasa, which unpacks, never delivers the file"},
      {"a comment after a NUL in the name", lzh_level1({std::string("ReadMe.txt\0A comment", 20), hello, "-lh0-", {}, 'A'}) + end,
       1, true},
      {"a Mac member led by its MacBinary header",
       lzh_level1({"Hello", macbinary("Hello", std::string(300, 'x')), "-lh5-", {}, 'm'}) +
           lzh_level1({"Plain.txt", "plain", "-lh0-", {}, 'm'}) + end,
       2, true},
      {"a link that stays inside the archive",
       lzh_bytes({{"file1", "one\n"}, {"dir2/symlink1", "../file1", true}}, 2), 1, true},
      {"a link that leaves the archive", lzh_bytes({{"up", "../../x", true}}, 2), 0, false,
       "a link out of the archive fails it here", "a link out of the archive fails it here"},
      {"a path from the root, as LHA for Windows writes it", lzh_level0({"\\subdir\\hello.txt", hello}) + end, 1, true},
      {"a member climbing out", lzh_level0({"..\\EVIL.TXT", hello}) + end, 1, false,
       "a name climbing out fails the archive here", "a name climbing out fails the archive here"},
      {"a self-extractor", "MZ" + std::string(1500, '\0') + two_levels[1], 2, true, nullptr, nullptr, "GAME.EXE"},
      {"an Amiga self-extractor", AMIGA_HUNKS + two_levels[1], 2, true, nullptr, nullptr, "GAME.RUN"},
      {"an archive further than 4 MiB behind a program", AMIGA_HUNKS + std::string(4 << 20, '\x4E') + two_levels[1], 2,
       false, nullptr, "the adapter looks for the first header only 4 MiB far, 7-Zip further", "FAR.RUN"},
      {"an archive behind junk", std::string(1500, '\0') + two_levels[1], 2, true, nullptr,
       "7-Zip looks behind a program only in an .EXE"},
      {"a method lhasa does not decode", lzh_level0({"A.TXT", hello, "-lhx-"}) + end, 1, false},
      {"LArc's stored -lz4-", lzh_level0({"A.TXT", hello, "-lz4-"}) + end, 1, true},
      {"an extension not read here", lzh_level2({"A.TXT", hello, "-lh0-", {{0x7E, "x"}}}) + end, 1, true},
      {"a level 2 header with no header CRC", lzh_level2({"A.TXT", hello, "-lh0-", {}, 'U', false}) + end, 1, true},
      {"bytes after the end mark", stored + "trailing bytes", 1, true},
      {"no end mark", lzh_level0(file), 1, true},
      {"bytes where the next header should be", lzh_level0(file) + "trailing bytes", 1, false,
       "lhasa stops quietly at a header it cannot read"},
      {"stored data changed", flipped(stored, stored.find("hello"), 1), 1, false},
      {"-lh5- data changed", flipped(packed, packed.find("LONG.TXT") + 60, 2), 2, false},
      {"a wrong CRC", flipped(two_levels[2], two_levels[2].find("line 20"), 1), 2, false},
      {"a header check sum wrong", flipped(stored, 1, 1), 1, false},
      {"a level 2 header CRC wrong", flipped(two_levels[2], 27, 1), 2, false, nullptr,
       "7-Zip does not check a level 2 header's CRC"},
      {"cut short in the data", two_levels[1].substr(0, two_levels[1].find("line 20")), 2, false},
      {"a plain text", "This is a plain text file, not an archive.\r\n", 0, false, lax},
      {"an empty file", "", 0, false, lax},
  };
}

int tested_lines(const std::string& output) {
  int count = 0;
  for (size_t at = output.find("\t- Tested "); at != std::string::npos; at = output.find("\t- Tested ", at + 1)) ++count;
  return count;
}

}  // namespace

TEST(LhaSecondReaders, TheAdaptersVerdictIsLhasasAnd7ZipsSaveWhereItSaysWhy) {
  SKIP_UNLESS_INSTALLED(LHASA);
  SKIP_UNLESS_INSTALLED(SEVENZIP);
  for (const Sample& s : samples()) {
    SCOPED_TRACE(s.what);
    TempDir dir;
    write_file(dir.at(s.file), s.bytes);
    ProgramRun ours = run_program(adapter("lha.exe"), {"t", "-m", "/n2", dir.at(s.file)});
    ProgramRun lhasa = run_program(LHASA, {"t", dir.at(s.file)});
    ProgramRun sevenzip = run_program(SEVENZIP, {"t", "-bd", dir.at(s.file)});
    ASSERT_TRUE(ours.code == 0 || ours.code == 1) << ours.err;
    EXPECT_EQ(ours.code == 0, s.sound) << ours.err;
    bool lhasa_sound = lhasa.code == 0 && tested_lines(lhasa.out) == s.files;
    EXPECT_EQ(lhasa_sound != s.sound, s.lhasa_differs != nullptr) << "lhasa: " << lhasa.code << " " << lhasa.out;
    EXPECT_EQ((sevenzip.code == 0) != s.sound, s.sevenzip_differs != nullptr) << "7-Zip: " << sevenzip.out;
    EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{s.file}) << "the test leaves nothing beside";
  }
}
