// PKUNZIP reading ZIP archives of stored and deflated members itself: the files it leaves
// are those unzip's way leaves (the same archive with a link member goes that way), no
// tool is needed, a failure leaves the target as it was, and its verdicts agree with the
// independent readers.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>


#include <unistd.h>

#include <filesystem>
#include <map>

#include "common/check_status.hpp"
#include "tests/support/adapters_archives.hpp"
#include "tests/support/adapters_support.hpp"
#include "tests/support/deflated_zip.hpp"
#include "tests/support/test_support.hpp"
#include "tests/support/zip_layout.hpp"
#include "tests/support/zip_readers.hpp"

namespace {

const std::string ZIP = "/usr/bin/zip";
const std::string UNZIP = "/usr/bin/unzip";

using Files = std::vector<std::pair<std::string, std::string>>;

// Each file in dir by name: its content and modification time.
std::map<std::string, std::pair<std::string, long long>> files_with_times(const std::string& dir) {
  std::map<std::string, std::pair<std::string, long long>> files;
  for (const auto& [name, content] : files_in(dir)) {
    struct stat info = {};
    stat((dir + "/" + name).c_str(), &info);
    files[name] = {content, static_cast<long long>(info.st_mtime)};
  }
  return files;
}

struct UnpackCase {
  const char* what;
  std::vector<TestMember> members;
  Files present;  // in the target before the unpacking
};

// Unpacks the archive into a fresh target holding the present files; the exit code.
int unpack_into(const std::string& archive, const std::string& target, const Files& present) {
  write_file(target + "/.keep", "");
  for (const auto& [name, content] : present) write_file(target + "/" + name, content);
  return run_program(adapter("pkunzip.exe"), {"-o", archive, target}).code;
}

}  // namespace

// Flattening, duplicates (the last stored wins), names differing only in case (one file,
// the last stored member's name), directories, '\' between parts, and files of the same
// name already in the target: the adapter's own unpacking leaves what unzip's way leaves.
TEST(ZipNativeUnpack, LeavesTheFilesUnzipsWayLeaves) {
  SKIP_UNLESS_INSTALLED(UNZIP);
  const UnpackCase cases[] = {
      {"flat and nested", {{"A.TXT", "alpha"}, {"SUB/DEEP/B.TXT", "beta"}, {"SUB/", ""}}, {}},
      {"one name twice", {{"ONE/X.TXT", "first"}, {"TWO/X.TXT", "second"}}, {}},
      {"one name in two cases", {{"readme.txt", "lower"}, {"README.TXT", "upper"}}, {}},
      {"the other order", {{"README.TXT", "upper"}, {"readme.txt", "lower"}}, {}},
      {"backslashes", {{"DIR\\FILE.TXT", "dos path"}}, {}},
      {"replacing a file in another case", {{"GAME.EXE", "new"}}, {{"game.exe", "old"}, {"KEEP.ME", "kept"}}},
  };
  for (const UnpackCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_file(dir.at("OWN.ZIP"), zip_bytes(c.members));
    write_file(dir.at("TOOL.ZIP"), zip_bytes_for_unzip(c.members));
    EXPECT_EQ(unpack_into(dir.at("OWN.ZIP"), dir.at("OWN"), c.present), 0);
    EXPECT_EQ(unpack_into(dir.at("TOOL.ZIP"), dir.at("TOOL"), c.present), 0);
    EXPECT_EQ(files_in(dir.at("OWN")), files_in(dir.at("TOOL")));
  }
}

// Debian zip's own archives, deflated, with Unix times in their extra fields and DOS times
// alone (-X): the same files with the same modification times as unzip's way.
TEST(ZipNativeUnpack, KeepsTheTimesUnzipSets) {
  SKIP_UNLESS_INSTALLED(UNZIP);
  SKIP_UNLESS_INSTALLED(ZIP);
  TempDir dir;
  write_file(dir.at("SRC/GAME.EXE"), std::string(20000, 'g'));
  write_file(dir.at("SRC/README.TXT"), "read me\r\n");
  struct stat info = {};
  stat(dir.at("SRC/GAME.EXE").c_str(), &info);
  timespec past[2] = {{801000000, 0}, {801000000, 0}};  // 1995
  utimensat(AT_FDCWD, dir.at("SRC/GAME.EXE").c_str(), past, 0);
  symlink("README.TXT", dir.at("SRC/LINK").c_str());
  for (const std::vector<std::string>& words : {std::vector<std::string>{"-q"}, {"-q", "-X"}}) {
    SCOPED_TRACE(words.back());
    std::vector<std::string> own = words, tool = words;
    own.insert(own.end(), {dir.at("OWN.ZIP"), "GAME.EXE", "README.TXT"});
    tool.insert(tool.end(), {"-y", dir.at("TOOL.ZIP"), "GAME.EXE", "README.TXT", "LINK"});
    ASSERT_EQ(run_program(ZIP, own, dir.at("SRC")).code, 0);
    ASSERT_EQ(run_program(ZIP, tool, dir.at("SRC")).code, 0);
    EXPECT_EQ(unpack_into(dir.at("OWN.ZIP"), dir.at("OWN"), {}), 0);
    EXPECT_EQ(unpack_into(dir.at("TOOL.ZIP"), dir.at("TOOL"), {}), 0);
    auto unpacked = files_with_times(dir.at("OWN"));
    EXPECT_EQ(unpacked, files_with_times(dir.at("TOOL")));
    EXPECT_EQ(unpacked["GAME.EXE"].second, 801000000);
    std::filesystem::remove_all(dir.at("OWN"));
    std::filesystem::remove_all(dir.at("TOOL"));
    std::filesystem::remove(dir.at("OWN.ZIP"));
    std::filesystem::remove(dir.at("TOOL.ZIP"));
  }
}

// With no unzip at all, stored and deflated members are still tested and unpacked; a
// member of a method only unzip reads is not (the check was not made).
TEST(ZipNativeUnpack, NeedsNoToolForStoredAndDeflatedMembers) {
  TempDir dir;
  AdapterCopy tools("unzip = " + dir.at("no-unzip") + "\n");
  std::string text(30000, 't');
  write_file(dir.at("OWN.ZIP"), packed_zip_bytes({honest_member("DEFLATED.TXT", text),
                                                  {"STORED.TXT", "as it is", 0, test_crc32("as it is"), 8}}));
  write_file(dir.at("BZIP2.ZIP"), packed_zip_bytes({{"B.TXT", "BZh9", 12, 0, 4}}));
  EXPECT_EQ(run_program(tools.path("pkunzip.exe"), {"-t", dir.at("OWN.ZIP")}).code, 0);
  write_file(dir.at("OUT/.keep"), "");
  EXPECT_EQ(run_program(tools.path("pkunzip.exe"), {"-o", dir.at("OWN.ZIP"), dir.at("OUT")}).code, 0);
  EXPECT_EQ(files_in(dir.at("OUT")), (Files{{".keep", ""}, {"DEFLATED.TXT", text}, {"STORED.TXT", "as it is"}}));
  EXPECT_EQ(run_program(tools.path("pkunzip.exe"), {"-t", dir.at("BZIP2.ZIP")}).code, CHECK_NOT_MADE);
}

// An archive of no members is still unzip's to judge: a warning (1), as before.
TEST(ZipNativeUnpack, AnEmptyArchiveStillGetsUnzipsWarning) {
  SKIP_UNLESS_INSTALLED(UNZIP);
  TempDir dir;
  write_file(dir.at("EMPTY.ZIP"), std::string("PK\x05\x06", 4) + std::string(18, '\0'));
  write_file(dir.at("OUT/.keep"), "");
  EXPECT_EQ(run_program(adapter("pkunzip.exe"), {"-t", dir.at("EMPTY.ZIP")}).code, 1);
  EXPECT_EQ(run_program(adapter("pkunzip.exe"), {"-o", dir.at("EMPTY.ZIP"), dir.at("OUT")}).code, 1);
  EXPECT_EQ(tree_of(dir.at("OUT")), std::vector<std::string>{".keep"});
}

// A damaged member after sound ones, into an empty target (written in place) and into one
// holding a file of a member's name (written aside): nothing of the archive stays, and the
// target's own file keeps its content.
TEST(ZipNativeUnpack, ADamagedMemberLeavesTheTargetAsItWas) {
  PackedZipMember bad = honest_member("B.TXT", std::string(5000, 'b'));
  bad.crc ^= 1;
  const Files targets[] = {{}, {{"A.TXT", "old alpha"}}};
  for (const Files& present : targets) {
    TempDir dir;
    write_file(dir.at("BAD.ZIP"), packed_zip_bytes({honest_member("A.TXT", "new alpha"), bad}));
    std::filesystem::create_directories(dir.at("OUT"));
    for (const auto& [name, content] : present) write_file(dir.at("OUT/" + name), content);
    std::vector<std::string> before = file_states(dir.at("OUT"));
    ProgramRun run = run_program(adapter("pkunzip.exe"), {"-o", dir.at("BAD.ZIP"), dir.at("OUT")});
    EXPECT_EQ(run.code, 3) << run.err;
    EXPECT_NE(run.err.find("member B.TXT: its data does not match its CRC-32"), std::string::npos) << run.err;
    EXPECT_EQ(tree_of(dir.at("OUT")).size(), present.size());
    EXPECT_EQ(file_states(dir.at("OUT")), before);
  }
}

// A link in the target under a member's name (in either case) is replaced by the member,
// never written through: the file it points to outside stays as it was.
TEST(ZipNativeUnpack, ALinkInTheTargetIsReplacedNeverFollowed) {
  TempDir dir;
  write_file(dir.at("OUTSIDE.TXT"), "the board's own file");
  std::filesystem::create_directories(dir.at("OUT"));
  symlink(dir.at("OUTSIDE.TXT").c_str(), dir.at("OUT/a.txt").c_str());
  write_file(dir.at("A.ZIP"), packed_zip_bytes({honest_member("A.TXT", "the member")}));
  ProgramRun run = run_program(adapter("pkunzip.exe"), {"-o", dir.at("A.ZIP"), dir.at("OUT")});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(read_file(dir.at("OUTSIDE.TXT")), "the board's own file");
  EXPECT_EQ(tree_of(dir.at("OUT")), std::vector<std::string>{"a.txt"});
  EXPECT_EQ(read_file(dir.at("OUT/a.txt")), "the member");
}

namespace {

struct VerdictCase {
  const char* what;
  std::string bytes;
  int code;
  bool readers_read;  // what unzip, 7-Zip, bsdtar and Python's zipfile make of it
  IndependentZipReaders asked = {};
};

std::string text_of(size_t length) {
  std::string text;
  for (size_t i = 0; text.size() < length; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text.substr(0, length);
}

}  // namespace

// Sound, damaged and lying archives: PKUNZIP's own test and unpacking agree with every
// independent reader. Stricter on purpose: a member whose data ends one byte short of its
// declared size with the right check sum is damaged here, as for 7-Zip and bsdtar, where
// unzip's test and Python's zipfile pass it; and one that inflates past its declared size
// (a bomb's way), which unzip's test passes. The readers that pass them are not asked there.
TEST(ZipNativeTest, VerdictsAgreeWithTheIndependentReaders) {
  SKIP_UNLESS_INSTALLED(UNZIP);
  const std::string text = text_of(40000);
  PackedZipMember sound = honest_member("TEXT.TXT", text);
  PackedZipMember bad_crc = sound;
  bad_crc.crc ^= 0x100;
  PackedZipMember shorter = sound;
  shorter.size += 1;
  std::string stream = deflated(text);
  PackedZipMember cut = {"TEXT.TXT", stream.substr(0, stream.size() / 2), 8, sound.crc, sound.size};
  PackedZipMember garbage = {"TEXT.TXT", std::string(500, '\xFF'), 8, sound.crc, sound.size};
  std::string good = packed_zip_bytes({sound, {"S.TXT", "stored", 0, test_crc32("stored"), 6}});
  LaidArchive wide = {.entries = {{.name = "A.TXT", .data = text, .method = 8, .zip64 = true},
                                  {.name = "B.TXT", .data = "bee", .zip64 = true}},
                      .zip64_end = true};
  LaidArchive wide_short = wide;
  wide_short.entries[0].declared_size = text.size() - 1;
  const VerdictCase cases[] = {
      {"deflated and stored", good, 0, true},
      {"a check sum that differs", packed_zip_bytes({sound, bad_crc}), 3, false},
      {"declared one byte longer", packed_zip_bytes({shorter}), 3, false, {false, true, true, false}},
      {"a stream cut in half", packed_zip_bytes({cut}), 3, false},
      {"no deflate stream at all", packed_zip_bytes({garbage}), 3, false},
      {"a flipped byte in the data", flipped(good, 200), 3, false},
      // Python's zipfile reads only the central entry's check sum; the others hold the
      // local header to it.
      {"a local check sum that differs from the central one", flipped(good, 14), 3, false, {true, true, true, false}},
      {"ZIP64 sizes and end record", zip_layout_bytes(wide), 0, true},
      {"ZIP64 size declared one byte short", zip_layout_bytes(wide_short), 3, false, {false, true, true, true}},
      // Refused on purpose, though every reader reads them: names that climb out of the
      // target or hold a control character are never unpacked.
      {"a name climbing out", zip_bytes({{"../EVIL.TXT", "escaped"}}), 3, true},
      {"a control character in a name", zip_bytes({{"BELL\a.TXT", "rings"}}), 3, true},
  };
  for (const VerdictCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_file(dir.at("A.ZIP"), c.bytes);
    PkunzipJudgement judgement = judge_with_pkunzip(dir.at("A.ZIP"));
    EXPECT_EQ(judgement.test, c.code) << judgement.err;
    EXPECT_EQ(judgement.unpack, c.code) << judgement.err;
    if (c.code != 0) EXPECT_EQ(judgement.files, Files{});
    expect_independent_zip_readers(dir.at("A.ZIP"), c.readers_read, c.asked);
  }
}
