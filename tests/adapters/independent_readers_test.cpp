// The adapters judge ZIP and LZH archives as the independent readers do (7-Zip, bsdtar,
// Python's zipfile, lhasa): archives they read are tested and unpacked whole, archives
// they refuse fail, and the refusals that protect the board stay. Every archive is built
// here, byte by byte, in the shape the program that wrote such archives gives them.
#include <gtest/gtest.h>

#include "tests/support/adapters_archives.hpp"
#include "tests/support/adapters_support.hpp"
#include "tests/support/test_support.hpp"
#include "tests/support/zip_readers.hpp"

namespace {

const std::string SEVEN_ZIP = "/usr/bin/7z";
const std::string LHASA = "/usr/bin/lhasa";
const std::string UNZIP = "/usr/bin/unzip";
const std::string STRACE = "/usr/bin/strace";

constexpr uint16_t HOST_DOS = 0x0014;
constexpr uint16_t HOST_UNIX = 0x0314;
constexpr uint32_t DOS_ARCHIVE = 0x20;
constexpr uint32_t DOS_DIRECTORY = 0x10;

std::string le16(uint32_t value) { return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)}; }
std::string le32(uint32_t value) { return le16(value & 0xFFFF) + le16(value >> 16); }
std::string byte(uint32_t value) { return std::string(1, static_cast<char>(value & 0xFF)); }

// One ZIP entry as a DOS or Unix zip wrote it; stored is the compressed data (the data
// itself unless given) and size_error is added to the compressed size the headers declare.
struct ZipEntry {
  std::string name;
  std::string data;
  uint16_t host = HOST_DOS;
  uint32_t attributes = DOS_ARCHIVE;
  uint16_t flags = 0;
  uint16_t method = 0;
  std::string stored = "";
  int size_error = 0;
};

// A deflate stream of one stored block: what a deflater gives incompressible data.
std::string deflate_stored(const std::string& data) {
  return byte(1) + le16(data.size()) + le16(~data.size() & 0xFFFF) + data;
}

std::string zip_archive(const std::vector<ZipEntry>& entries, const std::string& padding = "") {
  std::string locals, central;
  for (const ZipEntry& entry : entries) {
    std::string stored = entry.method == 8 ? deflate_stored(entry.data) : entry.data;
    std::string fixed = le16(entry.flags) + le16(entry.method) + le16(0) + le16(0x1ECF) +
                        le32(test_crc32(entry.data)) + le32(stored.size() + entry.size_error) +
                        le32(entry.data.size()) + le16(entry.name.size());
    central += "PK\x01\x02" + le16(entry.host) + le16(20) + fixed + le16(0) + le16(0) + le16(0) + le16(0) +
               le32(entry.attributes) + le32(locals.size()) + entry.name;
    locals += "PK\x03\x04" + le16(20) + fixed + le16(0) + entry.name + stored;
  }
  return locals + central + "PK\x05\x06" + le16(0) + le16(0) + le16(entries.size()) + le16(entries.size()) +
         le32(central.size()) + le32(locals.size()) + le16(0) + padding;
}

// A level 0 header as LHA for DOS wrote it (a name with '\' between its parts).
std::string lzh0(const std::string& name, const std::string& data, const std::string& method = "-lh0-") {
  std::string body = method + le32(data.size()) + le32(data.size()) + le32(0x1ECF6000) + byte(0x20) + byte(0) +
                     byte(name.size()) + name + le16(test_crc16(data));
  unsigned sum = 0;
  for (unsigned char ch : body) sum += ch;
  return byte(body.size()) + byte(sum) + body + data;
}

std::string lzh_ext16(uint8_t type, const std::string& data) { return le16(data.size() + 3) + byte(type) + data; }

// A level 2 header; os is the system byte ('K' for OS-9/68k, whose LHa counts two bytes
// fewer than the header holds).
std::string lzh2(const std::string& name, const std::string& directory, const std::string& data, char os = 'U',
                 const std::string& mode = "") {
  std::string method = mode.empty() ? "-lh0-" : "-lhd-";
  std::string extensions = lzh_ext16(0x00, le16(0)) + lzh_ext16(0x01, name);
  if (!directory.empty()) extensions += lzh_ext16(0x02, directory);
  if (!mode.empty()) extensions += lzh_ext16(0x50, mode);
  std::string header = le16(0) + method + le32(data.size()) + le32(data.size()) + le32(800000000) + byte(0x20) +
                       byte(2) + le16(test_crc16(data)) + os + extensions + le16(0);
  if ((header.size() & 0xFF) == 0) header += std::string(1, '\0');
  header.replace(0, 2, le16(header.size() - (os == 'K' ? 2 : 0)));
  header.replace(27, 2, le16(test_crc16(header)));
  return header + data;
}

std::string lzh_ext32(uint8_t type, const std::string& data) { return le32(data.size() + 5) + byte(type) + data; }

// A level 3 header: 4-byte sizes throughout.
std::string lzh3(const std::string& name, const std::string& data) {
  std::string extensions = lzh_ext32(0x00, le16(0)) + lzh_ext32(0x01, name);
  std::string header = le16(4) + "-lh0-" + le32(data.size()) + le32(data.size()) + le32(800000000) + byte(0x20) +
                       byte(3) + le16(test_crc16(data)) + "U" + le32(0) + extensions + le32(0);
  header.replace(24, 4, le32(header.size()));
  header.replace(33, 2, le16(test_crc16(header)));
  return header + data;
}

std::string lzh_end() { return std::string(1, '\0'); }

// Runs the adapter's test and its flat unpack into a fresh directory; the unpacked files.
struct Judgement {
  int test = -1;
  int unpack = -1;
  std::string err;
  std::vector<std::pair<std::string, std::string>> files;
};

Judgement judge(const std::string& program, const std::vector<std::string>& test_words,
                const std::vector<std::string>& unpack_words, const std::string& archive) {
  Judgement judgement;
  TempDir work;
  write_file(work.at("OUT/.keep"), "");
  std::vector<std::string> test_args = test_words, unpack_args = unpack_words;
  test_args.push_back(archive);
  unpack_args.push_back(archive);
  unpack_args.push_back(work.at("OUT") + "\\");
  ProgramRun test = run_program(adapter(program), test_args);
  ProgramRun unpack = run_program(adapter(program), unpack_args);
  judgement.test = test.code;
  judgement.unpack = unpack.code;
  judgement.err = test.err + unpack.err;
  for (const auto& file : files_in(work.at("OUT"))) {
    if (file.first != ".keep") judgement.files.push_back(file);
  }
  return judgement;
}

Judgement judge_zip(const std::string& archive) { return judge("pkunzip.exe", {"-t"}, {"-o"}, archive); }
Judgement judge_lzh(const std::string& archive) { return judge("lha.exe", {"t", "-m", "/n2"}, {"e", "/n2"}, archive); }

using Files = std::vector<std::pair<std::string, std::string>>;

struct ZipCase {
  const char* what;
  std::string bytes;
  Files files;  // what the flat unpack gives; empty for an archive that fails
};

}  // namespace

TEST(ZipReaders, ArchivesTheIndependentReadersReadAreTestedAndUnpackedWhole) {
  SKIP_UNLESS_INSTALLED(UNZIP);
  std::string hello = "hello\r\n";
  std::vector<ZipEntry> plain = {{"HELLO.TXT", hello}};
  const ZipCase cases[] = {
      {"one Ctrl-Z of padding", zip_archive(plain, "\x1A"), {{"HELLO.TXT", hello}}},
      {"1023 Ctrl-Z of padding", zip_archive(plain, std::string(1023, '\x1A')), {{"HELLO.TXT", hello}}},
      {"512 zeros of padding", zip_archive(plain, std::string(512, '\0')), {{"HELLO.TXT", hello}}},
      {"backslashes between the parts", zip_archive({{"arc\\test", "test data\r\n"}}), {{"test", "test data\r\n"}}},
      {"a DOS directory entry without its '/'",
       zip_archive({{"arc", "", HOST_DOS, DOS_DIRECTORY}, {"arc/x.txt", "x\r\n"}}),
       {{"x.txt", "x\r\n"}}},
      {"deflated data of exactly its size", zip_archive({{"D.TXT", "deflated\r\n", HOST_DOS, DOS_ARCHIVE, 0, 8}}),
       {{"D.TXT", "deflated\r\n"}}},
  };
  for (const ZipCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_file(dir.at("A.ZIP"), c.bytes);
    Judgement judgement = judge_zip(dir.at("A.ZIP"));
    EXPECT_EQ(judgement.test, 0) << judgement.err;
    EXPECT_EQ(judgement.unpack, 0) << judgement.err;
    EXPECT_EQ(judgement.files, c.files);
    expect_independent_zip_readers(dir.at("A.ZIP"), true, {false, true, true, true});
  }
}

TEST(ZipReaders, ArchivesTheIndependentReadersRefuseFailAsDamaged) {
  SKIP_UNLESS_INSTALLED(UNZIP);
  std::string text = "some text that is long enough\r\n";
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
    bool python_refuses = true;  // Python's zipfile goes by the central entry alone
  } cases[] = {
      {"deflate data running past its declared size",
       zip_archive({{"D.TXT", text, HOST_DOS, DOS_ARCHIVE, 0, 8, "", -8}, {"E.TXT", "e"}}),
       "does not match its declared compressed size"},
      {"a declared size running into the next member",
       zip_archive({{"D.TXT", text, HOST_DOS, DOS_ARCHIVE, 0, 0, "", 4}, {"E.TXT", "e"}}),
       "does not match its declared compressed size"},
      {"an encrypted member", zip_archive({{"SECRET.TXT", text, HOST_DOS, DOS_ARCHIVE, 1}}),
       "encrypted archive: SECRET.TXT cannot be tested"},
      {"an encrypted local header behind a plain central entry",
       zip_archive({{"SECRET.TXT", text}}).replace(6, 1, 1, '\x01'), "encrypted archive: SECRET.TXT cannot be tested",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_file(dir.at("A.ZIP"), c.bytes);
    Judgement judgement = judge_zip(dir.at("A.ZIP"));
    EXPECT_EQ(judgement.test, 3) << "PKUNZIP's error in the ZIP archive";
    EXPECT_EQ(judgement.unpack, 3);
    EXPECT_NE(judgement.err.find(c.message), std::string::npos) << judgement.err;
    EXPECT_EQ(judgement.files, Files{});
    expect_independent_zip_readers(dir.at("A.ZIP"), false, {false, true, false, c.python_refuses});
  }
}

TEST(ZipReaders, RecomReplacesTheCommentOfAPaddedArchiveAndKeepsThePadding) {
  TempDir dir;
  std::string padding(100, '\x1A');
  std::string archive = zip_archive({{"HELLO.TXT", "hello\r\n"}}, padding);
  write_file(dir.at("A.ZIP"), archive);
  write_file(dir.at("C.DAT"), "new comment");
  EXPECT_EQ(run_program(adapter("recom.exe"), {"-s", dir.at("C.DAT"), dir.at("A.ZIP")}).code, 0);
  std::string replaced = read_file(dir.at("A.ZIP"));
  EXPECT_EQ(replaced, archive.substr(0, archive.size() - padding.size() - 2) + le16(11) + "new comment" + padding);
  expect_independent_zip_readers(dir.at("A.ZIP"), true, {false, true, false, true});
}

namespace {

struct LzhCase {
  const char* what;
  std::string bytes;
  Files files;
  bool seven_zip_reads;  // 7-Zip agrees (it reads no level 3 header)
  std::string file = "A.LZH";  // 7-Zip looks behind a program only in an .EXE
};

std::string program_of(size_t size) { return "MZ" + std::string(size - 2, '\x90'); }

}  // namespace

TEST(LzhReaders, ArchivesLhasaReadsAreTestedAndUnpackedWhole) {
  SKIP_UNLESS_INSTALLED(LHASA);
  std::string one = "file one\r\n", hello = "hello\r\n";
  std::string link_mode = le16(0120777);
  const LzhCase cases[] = {
      {"a link that stays inside the archive",
       lzh2("file1", "", one) + lzh2("symlink1|../file1", "dir2\xFF", "", 'U', link_mode) + lzh_end(),
       {{"file1", one}}, true},
      {"a path from the root, as LHA for Windows writes it", lzh0("\\subdir\\hello.txt", hello) + lzh_end(),
       {{"hello.txt", hello}}, true},
      {"a path from the root, as LHA for the Mac writes it",
       lzh2("hello.txt", "/Untitled/subdir/", hello) + lzh_end(), {{"hello.txt", hello}}, true},
      {"an OS-9/68k level 2 header", lzh2("OS9.TXT", "", hello, 'K') + lzh_end(), {{"OS9.TXT", hello}}, true},
      {"a level 3 header", lzh3("LEVEL3.TXT", hello) + lzh_end(), {{"LEVEL3.TXT", hello}}, false},
      {"a self-extractor whose archive starts past 64 KiB",
       program_of(100000) + lzh0("FAR.TXT", hello) + lzh_end(), {{"FAR.TXT", hello}}, true, "A.EXE"},
      {"a self-extractor saved as .LZH", program_of(30000) + lzh0("SFX.TXT", hello) + lzh_end(), {{"SFX.TXT", hello}},
       false},
  };
  for (const LzhCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_file(dir.at(c.file), c.bytes);
    Judgement judgement = judge_lzh(dir.at(c.file));
    EXPECT_EQ(judgement.test, 0) << judgement.err;
    EXPECT_EQ(judgement.unpack, 0) << judgement.err;
    EXPECT_EQ(judgement.files, c.files);
    if (have_program(SEVEN_ZIP) && c.seven_zip_reads) {
      EXPECT_TRUE(seven_zip_reads(dir.at(c.file)));
    }
    EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{c.file}) << "the trial leaves nothing beside";
  }
}

TEST(LzhReaders, ArchivesLhasaWouldPassWithoutReadingThemFail) {
  SKIP_UNLESS_INSTALLED(LHASA);
  std::string hello = "hello\r\n";
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"a method lhasa does not decode", lzh0("A.TXT", hello, "-lhx-") + lzh_end(),
       "uses the method -lhx-, which cannot be decoded here"},
      {"an old method lhasa does not decode", lzh0("A.TXT", hello, "-lh2-") + lzh_end(), "-lh2-"},
      {"a level 0 directory entry with an empty name ahead of a file",
       lzh0("", "", "-lhd-") + lzh0("A.TXT", hello) + lzh_end(), "was not unpacked whole"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_file(dir.at("A.LZH"), c.bytes);
    Judgement judgement = judge_lzh(dir.at("A.LZH"));
    EXPECT_EQ(judgement.test, 1);
    EXPECT_EQ(judgement.unpack, 1);
    EXPECT_NE(judgement.err.find(c.message), std::string::npos) << judgement.err;
    EXPECT_EQ(judgement.files, Files{});
  }
}

TEST(LzhReaders, RefusalsThatProtectTheBoardStay) {
  SKIP_UNLESS_INSTALLED(LHASA);
  std::string link_mode = le16(0120777);
  std::string evil = "evil\r\n";
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"a link climbing above the archive", lzh2("up|../../x", "dir2\xFF", "", 'U', link_mode) + lzh_end()},
      {"a link to /etc/passwd", lzh2("pw|/etc/passwd", "", "", 'U', link_mode) + lzh_end()},
      {"a member written through a link inside",
       lzh2("d|sub", "", "", 'U', link_mode) + lzh2("EVIL.TXT", "d\xFF", evil) + lzh_end()},
      {"a path from the root with a .. part", lzh0("\\..\\EVIL.TXT", evil) + lzh_end()},
      {"a drive", lzh0("C:\\EVIL.TXT", evil) + lzh_end()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_file(dir.at("A.LZH"), c.bytes);
    Judgement judgement = judge_lzh(dir.at("A.LZH"));
    EXPECT_EQ(judgement.test, 1);
    EXPECT_EQ(judgement.unpack, 1);
    EXPECT_EQ(judgement.files, Files{});
  }
}

// strace shows every file the adapter and lhasa create: for members stored from the root
// they are all inside the private directory of the target (or the target itself). -y names
// the directories that renames relative to an open directory are made in.
TEST(LzhReaders, PathsFromTheRootAreWrittenNowhereButThePrivateDirectory) {
  SKIP_UNLESS_INSTALLED(LHASA);
  SKIP_UNLESS_INSTALLED(STRACE);
  TempDir dir;
  std::string absolute = dir.at("outside") + "/EVIL.TXT";
  std::string bytes = lzh0("\\subdir\\hello.txt", "hello\r\n") + lzh2("EVIL.TXT", absolute.substr(0, absolute.rfind('/')) + "/", "e") + lzh_end();
  write_file(dir.at("A.LZH"), bytes);
  write_file(dir.at("outside/.keep"), "");
  write_file(dir.at("OUT/.keep"), "");
  ProgramRun run = run_program(STRACE, {"-f", "-qq", "-y", "-o", dir.at("trace.txt"), "-e", "trace=openat,open,creat,mkdir,mkdirat,rename,renameat,renameat2,symlink,symlinkat,link,linkat",
                                        adapter("lha.exe"), "e", "/n2", dir.at("A.LZH"), dir.at("OUT") + "\\"});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(list_dir(dir.at("outside")), std::vector<std::string>{".keep"});
  EXPECT_EQ(files_in(dir.at("OUT")), (Files{{".keep", ""}, {"EVIL.TXT", "e"}, {"hello.txt", "hello\r\n"}}));
  std::string trace = read_file(dir.at("trace.txt"));
  size_t writes = 0;
  for (size_t at = 0, end; at < trace.size(); at = end + 1) {
    end = trace.find('\n', at);
    if (end == std::string::npos) end = trace.size();
    std::string line = trace.substr(at, end - at);
    size_t call_at = line.find_first_not_of(' ', line.find(' '));
    if (call_at == std::string::npos) continue;
    std::string call = line.substr(call_at, line.find('(') - call_at);
    if (call.empty() || call.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") != std::string::npos) continue;
    bool opens = call == "open" || call == "openat";
    bool creates = opens ? line.find("O_CREAT") != std::string::npos : !call.empty();
    if (!creates || line.find("= -1") != std::string::npos || line.find("resumed") != std::string::npos) continue;
    ++writes;
    EXPECT_NE(line.find(dir.at("OUT")), std::string::npos) << line;
  }
  EXPECT_GT(writes, 0u) << trace;
}

// zip packing from a pipe writes a ZIP64 end record and its locator ahead of the end
// record, though every size fits: unzip, 7-Zip and Python read such an archive.
TEST(ZipReaders, AnArchiveZipWroteFromAPipeIsRead) {
  const std::string ZIP = "/usr/bin/zip";
  SKIP_UNLESS_INSTALLED(ZIP);
  SKIP_UNLESS_INSTALLED(UNZIP);
  TempDir dir;
  ASSERT_EQ(run_program(ZIP, {"-q", dir.at("PIPE.ZIP"), "-"}).code, 0);  // standard input is /dev/null
  ASSERT_NE(read_file(dir.at("PIPE.ZIP")).find("PK\x06\x07"), std::string::npos);
  Judgement judgement = judge_zip(dir.at("PIPE.ZIP"));
  EXPECT_EQ(judgement.test, 0) << judgement.err;
  EXPECT_EQ(judgement.unpack, 0) << judgement.err;
  EXPECT_EQ(judgement.files, (Files{{"-", ""}}));
  expect_independent_zip_readers(dir.at("PIPE.ZIP"), true, {false, true, false, true});
}

// unzip turns a DOS name's code-page 437 characters into the host's: the member still
// arrives whole, under unzip's name for it.
TEST(ZipReaders, AMemberWithACodePageNameArrivesUnderUnzipsName) {
  SKIP_UNLESS_INSTALLED(UNZIP);
  TempDir dir;
  write_file(dir.at("A.ZIP"), zip_archive({{"M\x9ALLER.TXT", "Mueller\r\n"}, {"PLAIN.TXT", "plain\r\n"}}));
  Judgement judgement = judge_zip(dir.at("A.ZIP"));
  EXPECT_EQ(judgement.test, 0) << judgement.err;
  EXPECT_EQ(judgement.unpack, 0) << judgement.err;
  ASSERT_EQ(judgement.files.size(), 2u);
  EXPECT_EQ(judgement.files[0].second, "Mueller\r\n");
  EXPECT_EQ(judgement.files[1], (std::pair<std::string, std::string>{"PLAIN.TXT", "plain\r\n"}));
}
