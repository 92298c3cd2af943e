// The LHA adapter's own LZH packer: what it writes is read back by lhasa, 7-Zip, unar and
// the tests' own reader, every member compared byte for byte.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <random>

#include "adapters/archive/lh5_decode.hpp"
#include "adapters/archive/lh5_encode.hpp"
#include "tests/support/adapters_support.hpp"
#include "tests/support/lzh_mirror.hpp"
#include "tests/support/test_support.hpp"

using namespace adapters;

namespace {

const std::string LHASA = "/usr/bin/lhasa";
const std::string SEVEN_ZIP = "/usr/bin/7z";
const std::string UNAR = "/usr/bin/unar";
const std::string LSAR = "/usr/bin/lsar";

using Files = std::map<std::string, std::string>;  // by upper-case name

std::string random_bytes(size_t size, unsigned seed) {
  std::mt19937 generator(seed);
  std::string bytes(size, '\0');
  for (char& ch : bytes) ch = static_cast<char>(generator());
  return bytes;
}

// Text with repeats near and far, as packing meets it.
std::string text_bytes(size_t size) {
  std::mt19937 generator(7);
  const char* words[] = {"upload ", "board ", "archive ", "member ", "the ", "of ", "DOS ", "\r\n"};
  std::string text;
  while (text.size() < size) text += words[generator() % 8] + std::to_string(generator() % 300) + " ";
  return text.substr(0, size);
}

std::string upper(std::string name) {
  for (char& ch : name) ch = static_cast<char>(toupper(static_cast<unsigned char>(ch)));
  return name;
}

Files unpacked(const std::string& dir) {
  Files files;
  for (auto& [name, data] : files_in(dir)) files[upper(name)] = data;
  return files;
}

Files many_small_files() {
  Files files;
  for (int i = 0; i < 2000; ++i) files["F" + std::to_string(i) + ".TXT"] = "file " + std::to_string(i) + " " + text_bytes(i % 97);
  return files;
}

struct PackCase {
  const char* what;
  Files files;                 // as written into the work directory
  std::map<std::string, std::string> methods;  // expected methods of some members
};

std::vector<PackCase> pack_cases() {
  return {
      {"empty and one byte", {{"EMPTY.TXT", ""}, {"ONE.TXT", "x"}}, {{"EMPTY.TXT", "-lh0-"}, {"ONE.TXT", "-lh0-"}}},
      {"one window and one byte more",
       {{"WINDOW.TXT", text_bytes(8192)}, {"WINDOW1.TXT", text_bytes(8193)}},
       {{"WINDOW.TXT", "-lh5-"}, {"WINDOW1.TXT", "-lh5-"}}},
      {"random bytes are stored", {{"RANDOM.BIN", random_bytes(1 << 20, 1)}}, {{"RANDOM.BIN", "-lh0-"}}},
      {"highly repetitive",
       {{"ZEROS.BIN", std::string(3 << 20, '\0')}, {"PATTERN.TXT", text_bytes(1000) + std::string(200000, 'a') + text_bytes(300000)}},
       {{"ZEROS.BIN", "-lh5-"}, {"PATTERN.TXT", "-lh5-"}}},
      {"2,000 small files", many_small_files(), {}},
      {"names at the 8.3 limits",
       {{"ABCDEFGH.XYZ", "eight and three"}, {"A", "one"}, {"A.B", "one and one"}, {"12345678", "eight"}, {"_-$~!.%@#", "odd"}},
       {}},
  };
}

void expect_mirror_reads(const std::string& archive, const Files& files, const PackCase& c) {
  std::vector<MirrorMember> members;
  std::string problem;
  ASSERT_TRUE(read_lzh_mirror(read_file(archive), members, problem)) << c.what << ": " << problem;
  Files read;
  for (const MirrorMember& member : members) {
    read[member.name] = member.data;
    EXPECT_EQ(member.attribute, 0x20) << member.name;
    EXPECT_EQ(member.os_id, 'M') << member.name;
    EXPECT_NE(member.dos_date, 0) << member.name;
    if (c.methods.count(member.name)) {
      EXPECT_EQ(member.method, c.methods.at(member.name)) << member.name;
    }
  }
  EXPECT_TRUE(read == files) << c.what;
}

// Unpacks with a reader into a fresh directory and compares the members.
void expect_unpacks(const std::string& program, const std::vector<std::string>& args, const std::string& out,
                    const Files& files, const std::string& what) {
  ProgramRun run = run_program(program, args);
  EXPECT_EQ(run.code, 0) << program << " " << what << ": " << run.out << run.err;
  EXPECT_TRUE(unpacked(out) == files) << program << " " << what;
}

void expect_readers_agree(const std::string& archive, const Files& files, const std::string& what) {
  TempDir out;
  if (have_program(LHASA)) {
    EXPECT_EQ(run_program(LHASA, {"t", archive}).code, 0) << what;
    expect_unpacks(LHASA, {"xfiw=" + out.at("lhasa"), archive}, out.at("lhasa"), files, what);
  }
  if (have_program(SEVEN_ZIP)) {
    EXPECT_EQ(run_program(SEVEN_ZIP, {"t", archive}).code, 0) << what;
    expect_unpacks(SEVEN_ZIP, {"x", "-y", "-o" + out.at("7z"), archive}, out.at("7z"), files, what);
  }
  if (have_program(LSAR) && have_program(UNAR)) {
    EXPECT_EQ(run_program(LSAR, {"-t", archive}).code, 0) << what;
    expect_unpacks(UNAR, {"-q", "-D", "-f", "-o", out.at("unar"), archive}, out.at("unar"), files, what);
  }
}

ProgramRun pack(const std::string& archive, const std::string& files) {
  return run_program(adapter("lha.exe"), {"a", "/n2", archive, files});
}

std::string round_trip(const std::string& data, size_t piece) {
  auto encoder = make_lh5_encoder();
  std::string packed;
  for (size_t at = 0; at < data.size(); at += piece) {
    lh5_encode(*encoder, reinterpret_cast<const uint8_t*>(data.data()) + at, std::min(piece, data.size() - at), packed);
  }
  lh5_finish(*encoder, packed);
  std::string out, problem;
  EXPECT_TRUE(lh5_decode(packed, data.size(), out, problem)) << problem;
  return out;
}

}  // namespace

TEST(LzhPacker, WritesArchivesThatEveryReaderUnpacksIntact) {
  if (!have_program(LHASA)) std::cerr << "lhasa missing: only our own reader checks\n";
  for (const PackCase& c : pack_cases()) {
    TempDir dir;
    for (const auto& [name, data] : c.files) write_file(dir.at("WORK/" + name), data);
    ASSERT_EQ(pack(dir.at("GAME.LZH"), dir.at("WORK") + "\\*.*").code, 0) << c.what;
    expect_mirror_reads(dir.at("GAME.LZH"), c.files, c);
    expect_readers_agree(dir.at("GAME.LZH"), c.files, c.what);
  }
}

TEST(LzhPacker, PacksOneFileUpperCasedWithItsDosTime) {
  TempDir dir;
  write_file(dir.at("UP/readme.doc"), text_bytes(5000));
  struct stat info;
  ASSERT_EQ(stat(dir.at("UP/readme.doc").c_str(), &info), 0);
  ASSERT_EQ(pack(dir.at("README.LZH"), dir.at("UP") + "\\readme.doc").code, 0);
  std::vector<MirrorMember> members;
  std::string problem;
  ASSERT_TRUE(read_lzh_mirror(read_file(dir.at("README.LZH")), members, problem)) << problem;
  ASSERT_EQ(members.size(), 1u);
  EXPECT_EQ(members[0].name, "README.DOC");
  struct tm local = {};
  localtime_r(&info.st_mtime, &local);
  EXPECT_EQ(members[0].dos_date, (local.tm_year - 80) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
  EXPECT_EQ(members[0].dos_time, local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
  expect_readers_agree(dir.at("README.LZH"), {{"README.DOC", text_bytes(5000)}}, "one file");
}

TEST(LzhPacker, FailuresLeaveNoArchiveAndKeepAnExistingOne) {
  TempDir dir;
  write_file(dir.at("WORK/A.TXT"), "a");
  write_file(dir.at("OLD.LZH"), "old");
  struct Case {
    std::string archive;
    std::string files;
    int code;  // LHA: 1 nothing to do, 3 cannot create the archive
  } cases[] = {{dir.at("NONE.LZH"), dir.at("EMPTY") + "\\*.*", 1},
               {dir.at("NOWHERE/GAME.LZH"), dir.at("WORK") + "\\*.*", 3},
               {dir.at("OLD.LZH"), dir.at("WORK") + "\\*.*", 3}};
  write_file(dir.at("EMPTY/.hidden"), "");
  for (const Case& c : cases) EXPECT_EQ(pack(c.archive, c.files).code, c.code) << c.archive;
  EXPECT_EQ(list_dir(dir.path()), (std::vector<std::string>{"EMPTY", "OLD.LZH", "WORK"}));
  EXPECT_EQ(read_file(dir.at("OLD.LZH")), "old");
  EXPECT_EQ(run_program(adapter("lha.exe"), {"a", dir.at("GAME.LZH")}).code, 2) << "bad parameters";
}

TEST(LzhPacker, EncoderRoundTripsAwkwardInputInAnyPieces) {
  std::string distinct;
  for (int i = 0; i < 256; ++i) distinct += static_cast<char>(i);  // one table of equal lengths
  struct Case {
    const char* what;
    std::string data;
  } cases[] = {{"every byte once", distinct},
               {"more codes than one block holds", random_bytes(100000, 2) + text_bytes(400000)},
               {"matches as long as they go, to the end", std::string(70000, 'z')},
               {"repeats at the window's far edge", [] {
                  std::string far = random_bytes(8191, 3);
                  return far + far + far.substr(0, 300);
                }()}};
  for (const Case& c : cases) {
    for (size_t piece : {size_t{1}, size_t{4093}, size_t{1} << 20}) {
      EXPECT_TRUE(round_trip(c.data, piece) == c.data) << c.what << ", pieces of " << piece;
    }
  }
}

TEST(LzhPacker, DecoderRefusesDamagedStreams) {
  auto encoder = make_lh5_encoder();
  std::string data = text_bytes(20000), packed;
  lh5_encode(*encoder, reinterpret_cast<const uint8_t*>(data.data()), data.size(), packed);
  lh5_finish(*encoder, packed);
  std::string out, problem;
  EXPECT_FALSE(lh5_decode(packed.substr(0, packed.size() / 2), data.size(), out, problem)) << "truncated";
  for (size_t at : {size_t{0}, size_t{3}, size_t{40}, packed.size() / 2}) {
    out.clear();
    std::string damaged = flipped(packed, at, 2);
    // The CRC catches what the stream's structure cannot; the decoder only has to stay
    // within its input and the declared size.
    bool decoded = lh5_decode(damaged, data.size(), out, problem);
    EXPECT_EQ(out.size() == data.size(), decoded) << at;
  }
}
