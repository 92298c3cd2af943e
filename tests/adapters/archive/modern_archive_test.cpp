// 7Z against real archives: made here by the Debian writers (7z, tar with gzip, bzip2 and
// xz, the compressors alone), sound, with bytes flipped and cut short, and encrypted; and
// RAR 4 and RAR 5 archives from libarchive's test suite (tests/data/rar/SOURCES). Then its
// unpacking, flat, into an empty target (the tool confined to it) and into one already
// holding a file (the private tree), and hostile archives of each kind: nothing outside
// the target changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "common/check_status.hpp"
#include "tests/support/adapters_archives.hpp"
#include "tests/support/adapters_support.hpp"
#include "tests/support/test_support.hpp"

namespace {

const std::string RAR_DIR = std::string(SOURCE_DIR) + "/tests/data/rar/";

// Text that packs well but not to nothing: a member of some size whose damage shows.
std::string varied_text(size_t lines) {
  std::string text;
  for (size_t i = 0; i < lines; ++i) text += "line " + std::to_string(i * 7919 % 100003) + " of the member\n";
  return text;
}

// The members the writers pack: two files, one of them in a directory.
struct Sources {
  TempDir dir;
  std::string big = varied_text(20000);
  Sources() {
    write_file(dir.at("src/A.TXT"), "hello\n");
    write_file(dir.at("src/SUB/BIG.TXT"), big);
  }
  std::string src() const { return dir.at("src"); }
};

void run_writer(const std::string& tool, const std::vector<std::string>& args, const std::string& where) {
  ProgramRun run = run_program(tool, args, where);
  ASSERT_EQ(run.code, 0) << tool << ": " << run.err;
}

// Each archive kind as the Debian writers make it, into out.
using Writer = std::function<void(const Sources&, const std::string& out)>;

Writer sevenzip(std::vector<std::string> switches) {
  return [switches](const Sources& s, const std::string& out) {
    std::vector<std::string> args = {"a", "-bd"};
    args.insert(args.end(), switches.begin(), switches.end());
    args.insert(args.end(), {out, "A.TXT", "SUB"});
    run_writer("/usr/bin/7z", args, s.src());
  };
}

Writer tar_with(const std::string& compress) {
  return [compress](const Sources& s, const std::string& out) {
    std::vector<std::string> args = {"-cf", out, "A.TXT", "SUB"};
    if (!compress.empty()) args.insert(args.begin(), compress);
    run_writer("/usr/bin/tar", args, s.src());
  };
}

Writer single(const std::string& tool) {
  return [tool](const Sources& s, const std::string& out) {
    ProgramRun run = run_program(tool, {"-c", s.src() + "/SUB/BIG.TXT"});
    ASSERT_EQ(run.code, 0);
    write_file(out, run.out);
  };
}

struct Made {
  const char* what;
  Writer write;
  const char* name;                   // the upload's name: never the kind's extension, which is not read
  std::vector<std::string> unpacked;  // the flat names a sound one unpacks to
};

const Made MADE[] = {
    {"7z", sevenzip({}), "UPLOAD.7Z", {"A.TXT", "BIG.TXT"}},
    {"tar", tar_with(""), "UPLOAD.BIN", {"A.TXT", "BIG.TXT"}},
    {"tar.gz", tar_with("-z"), "UPLOAD.TGZ", {"A.TXT", "BIG.TXT"}},
    {"tar.bz2", tar_with("-j"), "UPLOAD.ZIP", {"A.TXT", "BIG.TXT"}},
    {"tar.xz", tar_with("-J"), "UPLOAD.TXZ", {"A.TXT", "BIG.TXT"}},
    {"gzip", single("/usr/bin/gzip"), "BIG.TXT.GZ", {"BIG.TXT"}},
    {"bzip2", single("/usr/bin/bzip2"), "BIG.TXT.BZ2", {"BIG.TXT"}},
    {"xz", single("/usr/bin/xz"), "BIG.TXT.XZ", {"BIG.TXT"}},
};

// How a sound archive is spoilt.
enum class Spoil { NONE, FLIPPED, CUT };

std::string spoilt(const std::string& bytes, Spoil spoil) {
  if (spoil == Spoil::FLIPPED) return flipped(bytes, bytes.size() / 2, 8);
  if (spoil == Spoil::CUT) return bytes.substr(0, bytes.size() * 2 / 3);
  return bytes;
}

ProgramRun test_upload(const std::string& archive, const std::string& settings = "") {
  AdapterCopy tools(settings);
  return run_adapter_test(tools.path("7z.exe"), {"t"}, archive);
}

// The last line of standard error: the reason velmoro shows.
std::string reason(const ProgramRun& run) {
  std::string err = run.err;
  while (!err.empty() && err.back() == '\n') err.pop_back();
  return err.substr(err.rfind('\n') + 1);
}

}  // namespace

TEST(ModernArchive, WritersArchivesSoundDamagedAndCutShort) {
  for (const Made& made : MADE) {
    Sources sources;
    std::string sound_path = sources.dir.at("sound.7z");  // 7z a names its output .7z
    made.write(sources, sound_path);
    std::string sound = read_file(sound_path);
    ASSERT_FALSE(sound.empty()) << made.what;
    const std::pair<Spoil, int> spoils[] = {{Spoil::NONE, 0}, {Spoil::FLIPPED, 2}, {Spoil::CUT, 2}};
    for (auto [spoil, code] : spoils) {
      // A plain tar holds no check sum of its data: only a cut shows.
      if (spoil == Spoil::FLIPPED && std::string(made.what) == "tar") continue;
      SCOPED_TRACE(std::string(made.what) + " spoilt " + std::to_string(static_cast<int>(spoil)));
      std::string archive = sources.dir.at(made.name);
      write_file(archive, spoilt(sound, spoil));
      ProgramRun run = test_upload(archive);
      EXPECT_EQ(run.code, code) << run.err;
      if (code != 0) {
        EXPECT_NE(reason(run), "") << "a failure gives its reason";
      }
    }
  }
}

// A sound 7z with a ZIP appended: 7-Zip tests the 7z and passes, but the ZIP behind it is
// read by no stage, and an archive reader given the file as a ZIP would read it.
TEST(ModernArchive, BytesAfterASevenZipsEndAreDamage) {
  TempDir one;
  write_file(one.at("plain.txt"), "clean\n");
  ASSERT_EQ(run_program("/usr/bin/7z", {"a", "-bso0", one.at("SOUND.7Z"), one.at("plain.txt")}).code, 0);
  EXPECT_EQ(test_upload(one.at("SOUND.7Z")).code, 0);
  write_file(one.at("TAILED.7Z"), read_file(one.at("SOUND.7Z")) + zip_bytes({{"EICAR.COM", "hidden behind"}}));
  ProgramRun run = test_upload(one.at("TAILED.7Z"));
  EXPECT_EQ(run.code, 2) << run.err;
  EXPECT_NE(reason(run).find("bytes follow its end"), std::string::npos) << reason(run);
}

TEST(ModernArchive, EncryptedSevenZipIsNotCheckedWhetherItsHeadersAreHiddenOrNot) {
  const std::vector<std::string> switch_sets[] = {{"-pSECRET"}, {"-pSECRET", "-mhe=on"}};
  for (const auto& switches : switch_sets) {
    Sources sources;
    std::string archive = sources.dir.at("SECRET.7Z");
    sevenzip(switches)(sources, archive);
    ProgramRun run = test_upload(archive);
    EXPECT_EQ(run.code, CHECK_NOT_MADE) << run.err;
    EXPECT_NE(reason(run).find("encrypted"), std::string::npos) << reason(run);
  }
  // 7-Zip's complaint about hidden names of a one-file archive ends in a headers error
  // after asking for the password: still encrypted, never damaged.
  TempDir one;
  write_file(one.at("plain.txt"), "b\n");
  ASSERT_EQ(run_program("/usr/bin/7z", {"a", "-bso0", "-pSECRET", "-mhe=on", one.at("ONE.7Z"), one.at("plain.txt")}).code, 0);
  ProgramRun run = test_upload(one.at("ONE.7Z"));
  EXPECT_EQ(run.code, CHECK_NOT_MADE) << run.err;
  EXPECT_NE(reason(run).find("encrypted"), std::string::npos) << reason(run);
}

TEST(ModernArchive, RarFourAndFiveFromLibarchivesTests) {
  struct Case {
    const char* file;
    int code;
    const char* said;  // part of the reason, for a failure
  };
  const Case cases[] = {
      {"rar.rar", 0, ""},
      {"rar5_multiple_files.rar", 0, ""},
      {"rar5_symlink.rar", 0, ""},  // links pointing inside are dropped
      {"rar4_encrypted.rar", CHECK_NOT_MADE, "encrypted"},
      {"rar_encryption_header.rar", CHECK_NOT_MADE, "encrypted"},
      {"rar5_encrypted.rar", CHECK_NOT_MADE, "encrypted"},
      {"rar5_encrypted_filenames.rar", CHECK_NOT_MADE, "encrypted"},
      {"rar5_hardlink.rar", 2, "hardlink.txt"},
      {"rar5_truncated_huff.rar", 2, "damaged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TempDir dir;
    std::string archive = dir.at("UPLOAD.DAT");
    write_file(archive, read_file(RAR_DIR + c.file));
    ProgramRun run = test_upload(archive);
    EXPECT_EQ(run.code, c.code) << run.err;
    EXPECT_NE(reason(run).find(c.said), std::string::npos) << reason(run);
  }
  // RAR 5 data with bytes flipped, and cut short; RAR 4's the same.
  for (const char* file : {"rar5_multiple_files.rar", "rar.rar"}) {
    std::string sound = read_file(RAR_DIR + file);
    for (const std::string& bad : {flipped(sound, sound.size() / 2, 8), sound.substr(0, sound.size() - 40)}) {
      TempDir dir;
      write_file(dir.at("UPLOAD.RAR"), bad);
      EXPECT_EQ(test_upload(dir.at("UPLOAD.RAR")).code, 2) << file;
    }
  }
}

TEST(ModernArchive, UnknownContentAndMissingArchives) {
  TempDir dir;
  write_file(dir.at("README.7Z"), "not an archive\n");
  ProgramRun unknown = test_upload(dir.at("README.7Z"));
  EXPECT_EQ(unknown.code, CHECK_NOT_MADE);
  EXPECT_NE(reason(unknown).find("unknown format"), std::string::npos) << reason(unknown);
  EXPECT_EQ(test_upload(dir.at("MISSING.7Z")).code, 2);
  AdapterCopy tools("");
  EXPECT_EQ(run_program(tools.path("7z.exe"), {"a", dir.at("X.7Z"), dir.path()}).code, 7);
}

TEST(ModernArchive, UnpacksFlatIntoAnEmptyTargetAndBesideAFileAlreadyThere) {
  for (const Made& made : MADE) {
    for (bool empty_target : {true, false}) {
      SCOPED_TRACE(std::string(made.what) + (empty_target ? " into an empty target" : " beside a file"));
      Sources sources;
      std::string archive = sources.dir.at(made.name);
      made.write(sources, archive);
      std::string target = sources.dir.at("target");
      write_file(target + "/KEEP.ME", "kept");
      if (empty_target) std::remove((target + "/KEEP.ME").c_str());
      AdapterCopy tools("");
      ProgramRun run = run_adapter_extract(tools.path("7z.exe"), {"x"}, archive, target, false);
      ASSERT_EQ(run.code, 0) << run.err;
      std::vector<std::string> expected = made.unpacked;
      if (!empty_target) expected.push_back("KEEP.ME");
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(tree_of(target), expected);
      EXPECT_EQ(read_file(target + "/BIG.TXT"), sources.big);
    }
  }
}

TEST(ModernArchive, UnpacksRarFlat) {
  TempDir dir;
  write_file(dir.at("target/.keep"), "");
  ProgramRun run =
      run_adapter_extract(adapter("7z.exe"), {"x"}, RAR_DIR + "rar5_multiple_files.rar", dir.at("target"), false);
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(tree_of(dir.at("target")),
            (std::vector<std::string>{".keep", "test1.bin", "test2.bin", "test3.bin", "test4.bin"}));
}

namespace {

// A board's place outside the target, with a file to protect, and the target.
struct Sandbox {
  TempDir box;
  Sandbox() { write_file(box.at("outside/VICTIM.TXT"), "victim\r\n"); }
  std::string outside() const { return box.at("outside"); }
  std::string target() const { return box.at("target"); }
};

std::string gzipped(const std::string& bytes) {
  TempDir dir;
  write_file(dir.at("in"), bytes);
  return run_program("/usr/bin/gzip", {"-c", dir.at("in")}).out;
}

std::string xz_packed(const std::string& bytes) {
  TempDir dir;
  write_file(dir.at("in"), bytes);
  return run_program("/usr/bin/xz", {"-c", dir.at("in")}).out;
}

// A 7z archive of a link to the outside, then a member stored through the link's name
// (added from another directory where that name is a real directory).
void write_link_then_member(const Sandbox& s, const std::string& archive) {
  write_file(s.box.at("one/.made"), "");
  ASSERT_EQ(run_program("/bin/ln", {"-s", s.outside(), s.box.at("one/OUT")}).code, 0);
  run_writer("/usr/bin/7z", {"a", "-bd", "-snl", archive, "OUT"}, s.box.at("one"));
  write_file(s.box.at("two/OUT/EVIL.TXT"), "evil");
  run_writer("/usr/bin/7z", {"a", "-bd", archive, "OUT/EVIL.TXT"}, s.box.at("two"));
}

// A tar whose pax header renames the harmless name of the header after it.
std::string pax_renamed(const std::string& shown, const std::string& real, const std::string& data) {
  std::string body = " path=" + real + "\n";
  size_t length = body.size() + 1;
  while (std::to_string(length).size() + body.size() != length) ++length;
  std::string record = std::to_string(length) + body;
  std::string pax = tar_entry("PaxHeader", record);
  pax[156] = 'x';
  pax.replace(148, 8, std::string(8, ' '));
  unsigned sum = 0;
  for (size_t i = 0; i < 512; ++i) sum += static_cast<unsigned char>(pax[i]);
  char text[8];
  std::snprintf(text, sizeof text, "%06o", sum);
  pax.replace(148, 7, std::string(text, 6) + '\0');
  return pax + tar_entry(shown, data) + tar_end();
}

struct Hostile {
  const char* what;
  std::function<void(const Sandbox&, const std::string& archive)> write;
  int code;
  const char* settings = "";
};

const std::string ZEROS(3 << 20, '\0');

const Hostile HOSTILE[] = {
    {"tar: a ../ member",
     [](const Sandbox&, const std::string& a) {
       write_file(a, tar_bytes({{"GOOD.TXT", "good"}, {"../EVIL.TXT", "evil"}}));
     },
     2},
    {"tar.gz: an absolute member",
     [](const Sandbox& s, const std::string& a) {
       write_file(a, gzipped(tar_bytes({{"GOOD.TXT", "good"}, {s.outside() + "/EVIL.TXT", "evil"}})));
     },
     2},
    {"tar.xz: a link outside and a member through it",
     [](const Sandbox& s, const std::string& a) {
       write_file(a, xz_packed(tar_bytes({{"D", s.outside(), true}, {"D/EVIL.TXT", "evil"}})));
     },
     2},
    {"tar.gz: a pax header renaming a member to climb out",
     [](const Sandbox& s, const std::string& a) {
       write_file(a, gzipped(pax_renamed("GOOD.TXT", s.outside() + "/../outside/VICTIM.TXT", "evil")));
     },
     2},
    {"tar: a hard link to a file outside",
     [](const Sandbox& s, const std::string& a) {
       write_file(a, tar_entry("VICTIM.TXT", "", '1', s.outside() + "/VICTIM.TXT") + tar_entry("VICTIM.TXT", "evil") +
                         tar_end());
     },
     2},
    {"tar: a hard link to a member",
     [](const Sandbox&, const std::string& a) {
       write_file(a, tar_entry("A.TXT", "a") + tar_entry("B.TXT", "", '1', "A.TXT") + tar_end());
     },
     2},
    {"tar: a device",
     [](const Sandbox&, const std::string& a) { write_file(a, tar_entry("DEV", "", '3') + tar_end()); }, 2},
    {"7z: an absolute member",
     [](const Sandbox& s, const std::string& a) {
       write_file(s.box.at("src/EVIL.TXT"), "evil");
       run_writer("/usr/bin/7z", {"a", "-bd", "-spf", a, s.box.at("src/EVIL.TXT")}, s.box.path());
     },
     2},
    {"7z: a link outside and a member through it", write_link_then_member, 2},
    {"RAR 5: a hard link",
     [](const Sandbox&, const std::string& a) { write_file(a, read_file(RAR_DIR + "rar5_hardlink.rar")); }, 2},
    {"7z: a bomb over the byte limit, declared",
     [](const Sandbox& s, const std::string& a) {
       write_file(s.box.at("src/ZEROS"), ZEROS);
       run_writer("/usr/bin/7z", {"a", "-bd", a, "ZEROS"}, s.box.at("src"));
     },
     CHECK_NOT_MADE, "max_bytes = 100000\n"},
    {"gzip: a bomb over the byte limit, its size undeclared",
     [](const Sandbox&, const std::string& a) { write_file(a, gzipped(ZEROS)); }, 2, "max_bytes = 100000\n"},
    {"tar.gz: a bomb over the byte limit",
     [](const Sandbox&, const std::string& a) {
       write_file(a, gzipped(tar_bytes({{"ZEROS", ZEROS}})));
     },
     CHECK_NOT_MADE, "max_bytes = 100000\n"},
};

}  // namespace

TEST(ModernArchive, HostileArchivesChangeNothingOutsideTheTargetConfinedOrNot) {
  for (const Hostile& hostile : HOSTILE) {
    for (bool empty_target : {true, false}) {
      SCOPED_TRACE(std::string(hostile.what) + (empty_target ? ", confined to an empty target" : ", beside a file"));
      Sandbox sandbox;
      std::string archive = sandbox.box.at("archive/HOSTILE.7Z");
      write_file(sandbox.box.at("archive/.made"), "");
      hostile.write(sandbox, archive);
      std::string target = sandbox.target();
      write_file(target + "/.keep", "");
      if (empty_target) std::remove((target + "/.keep").c_str());
      std::vector<std::string> outside_before = file_states(sandbox.outside());
      std::vector<std::string> target_before = tree_of(target);
      AdapterCopy tools(hostile.settings);
      ProgramRun test = run_adapter_test(tools.path("7z.exe"), {"t"}, archive);
      ProgramRun unpack = run_adapter_extract(tools.path("7z.exe"), {"x"}, archive, target, false);
      EXPECT_EQ(test.code, hostile.code) << test.err;
      EXPECT_EQ(unpack.code, hostile.code) << unpack.err;
      EXPECT_EQ(tree_of(target), target_before);
      EXPECT_EQ(tree_of(sandbox.outside()), std::vector<std::string>{"VICTIM.TXT"});
      EXPECT_EQ(file_states(sandbox.outside()), outside_before);
      EXPECT_EQ(read_file(sandbox.box.at("outside/VICTIM.TXT")), "victim\r\n");
    }
  }
}

TEST(ModernArchive, LinksPointingInsideAreDroppedAndTheRestUnpacks) {
  Sandbox sandbox;
  write_file(sandbox.target() + "/.keep", "");
  ProgramRun run = run_adapter_extract(adapter("7z.exe"), {"x"}, RAR_DIR + "rar5_symlink.rar", sandbox.target(), false);
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(tree_of(sandbox.target()), (std::vector<std::string>{".keep", "file.txt"}));
}

// Each tool missing, or crashing, is no verdict on the archive: 120, and nothing unpacked.
TEST(ModernArchive, AMissingOrCrashingToolIsNoVerdict) {
  TempDir dir;
  std::string crash = dir.at("crash.sh");
  write_file(crash, "#!/bin/sh\nkill -SEGV $$\n");
  ASSERT_EQ(run_program("/bin/chmod", {"755", crash}).code, 0);
  write_file(dir.at("GAME.TAR"), tar_bytes({{"A.TXT", "a"}}));
  write_file(dir.at("A.TXT.GZ"), gzipped("a"));
  write_file(dir.at("GAME.RAR"), read_file(RAR_DIR + "rar5_multiple_files.rar"));
  Sources sources;
  sevenzip({})(sources, dir.at("GAME.7Z"));
  const std::pair<const char*, const char*> uses[] = {
      {"lsar", "A.TXT.GZ"}, {"tar", "GAME.TAR"}, {"7z", "GAME.RAR"}, {"7z", "GAME.7Z"}, {"bsdtar", "GAME.RAR"}};
  for (const std::string& tool : {dir.at("no-such-tool"), crash}) {
    for (auto [key, archive] : uses) {
      SCOPED_TRACE(std::string(key) + " as " + tool + " on " + archive);
      AdapterCopy tools(std::string(key) + " = " + tool + "\n");
      TempDir target;
      EXPECT_EQ(run_adapter_test(tools.path("7z.exe"), {"t"}, dir.at(archive)).code, CHECK_NOT_MADE);
      EXPECT_EQ(run_adapter_extract(tools.path("7z.exe"), {"x"}, dir.at(archive), target.path(), false).code,
                CHECK_NOT_MADE);
      EXPECT_EQ(tree_of(target.path()), std::vector<std::string>{});
    }
  }
}
