// velcheck and today's archive formats, through the 7Z adapter: real archives made here by
// the Debian writers and the RAR files of tests/data/rar (see SOURCES there), sound,
// damaged, encrypted, carrying a virus, converted to the board's ZIP, named for another
// kind or for none, and hostile; and velmoro itself, which takes none of them.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "tests/support/adapters_archives.hpp"
#include "tests/support/adapters_support.hpp"
#include "tests/support/clamav_support.hpp"
#include "tests/support/test_support.hpp"
#include "tests/support/velcheck_board.hpp"

namespace fs = std::filesystem;

namespace {

const std::string RAR_DIR = std::string(SOURCE_DIR) + "/tests/data/rar/";
const std::string DESCRIPTION = "Space Game\r\nblast the aliens\r\n";

class VelcheckFormats : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"/usr/bin/zip", "/usr/bin/unzip", "/usr/bin/7z", "/usr/bin/lsar", "/usr/bin/bsdtar",
                             CLAMSCAN_PATH}) {
      SKIP_UNLESS_INSTALLED(tool);
    }
    tools_ = set_up_velcheck_board(dir_, "B");
    write_file(dir_.at("src/FILE_ID.DIZ"), DESCRIPTION);
    write_file(dir_.at("src/GAME.EXE"), "MZ game code");
  }
  ProgramRun velcheck(const std::vector<std::string>& args) { return run_velcheck(dir_, args); }
  // Line n (from 1) of velmoro.cfg set to value.
  void set_config_line(int n, const std::string& value) {
    std::string cfg = read_file(dir_.at("board/velmoro.cfg"));
    size_t at = 0;
    for (int line = 1; line < n; ++line) at = cfg.find("\r\n", at) + 2;
    cfg.replace(at, cfg.find("\r\n", at) - at, value);
    write_file(dir_.at("board/velmoro.cfg"), cfg);
  }
  // An archive made by a Debian writer from the members in src.
  std::string made(const std::string& tool, const std::vector<std::string>& args, const std::string& out) {
    ProgramRun run = run_program(tool, args, dir_.at("src"));
    EXPECT_EQ(run.code, 0) << tool << ": " << run.err;
    return read_file(dir_.at(out));
  }
  std::string seven_zip(const std::vector<std::string>& switches = {}) {
    std::vector<std::string> args = {"a", "-bd"};
    args.insert(args.end(), switches.begin(), switches.end());
    args.insert(args.end(), {dir_.at("out.7z"), "FILE_ID.DIZ", "GAME.EXE"});
    fs::remove(dir_.at("out.7z"));
    return made("/usr/bin/7z", args, "out.7z");
  }
  std::string tar_of(const std::string& compress) {
    std::vector<std::string> args = {"-cf", dir_.at("out.tar"), "FILE_ID.DIZ", "GAME.EXE"};
    if (!compress.empty()) args.insert(args.begin(), compress);
    return made("/usr/bin/tar", args, "out.tar");
  }
  std::string compressed(const std::string& tool) {
    ProgramRun run = run_program(tool, {"-c", dir_.at("src/FILE_ID.DIZ")});
    EXPECT_EQ(run.code, 0) << tool;
    return run.out;
  }

  TempDir dir_;
  std::unique_ptr<AdapterCopy> tools_;
};

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

// Conversion off: each sound archive passes where it is, its members scanned, with its
// kind, its member count and the description it carries.
TEST_F(VelcheckFormats, SoundArchivesOfEachKindPassScannedWithTheirMembersAndDescription) {
  set_config_line(15, "H");
  const std::string dizzed = R"("description":"Space Game\u000Ablast the aliens\u000A")";
  struct Case {
    std::string name, bytes, kind;
    int members;
    bool described;
  } cases[] = {
      {"game.7z", seven_zip(), "7Z", 2, true},
      {"game.tar", tar_of(""), "TAR", 2, true},
      {"game.tar.gz", tar_of("-z"), "TGZ", 2, true},
      {"game.tbz2", tar_of("-j"), "TBZ", 2, true},
      {"game.tar.xz", tar_of("-J"), "TXZ", 2, true},
      {"file_id.diz.gz", compressed("/usr/bin/gzip"), "GZ", 1, false},
      {"file_id.diz.bz2", compressed("/usr/bin/bzip2"), "BZ2", 1, false},
      {"file_id.diz.xz", compressed("/usr/bin/xz"), "XZ", 1, false},
      // Flat: its two test.txt are one, its link and directories none.
      {"rar4.rar", read_file(RAR_DIR + "rar.rar"), "RAR", 1, false},
      {"rar5.rar", read_file(RAR_DIR + "rar5_multiple_files.rar"), "RAR", 4, false},
  };
  for (const Case& c : cases) {
    write_file(dir_.at("UP/" + c.name), c.bytes);
    ProgramRun run = velcheck({"--json", dir_.at("UP/" + c.name)});
    EXPECT_EQ(run.code, 0) << c.name << "\n" << run.err;
    EXPECT_TRUE(has(run.out, "\"kind\":\"" + c.kind + "\"")) << c.name << "\n" << run.out;
    EXPECT_TRUE(has(run.out, R"("stages":{"integrity":"OK","virus":"OK","conversion":"SKIPPED"})")) << run.out;
    EXPECT_TRUE(has(run.out, "\"members\":" + std::to_string(c.members) + ",")) << c.name << "\n" << run.out;
    // A lone compressed file unpacks under the upload's stem, so it is no FILE_ID.DIZ.
    EXPECT_EQ(has(run.out, dizzed), c.described) << c.name << "\n" << run.out;
    EXPECT_EQ(read_file(dir_.at("UP/" + c.name)), c.bytes) << c.name;
  }
  EXPECT_EQ(list_dir(dir_.at("FAILED")), std::vector<std::string>{});
  EXPECT_TRUE(has(read_file(dir_.at("board/velmoro.log")), "uploaded the file GAME.7Z\r\n   Integrity-OK"));
}

// A damaged archive fails its integrity test and goes where the board says; an encrypted
// one cannot be checked: held, never passed; a virus inside a 7z is found once unpacked.
TEST_F(VelcheckFormats, DamagedFailEncryptedAreHeldAndAVirusInsideIsFound) {
  std::string sound = seven_zip();
  write_file(dir_.at("src/EICAR.COM"), eicar_bytes());
  std::string infected = made("/usr/bin/7z", {"a", "-bd", dir_.at("virus.7z"), "EICAR.COM", "GAME.EXE"}, "virus.7z");
  std::string gz = tar_of("-z");
  struct Case {
    std::string name, bytes;
    int code;
    std::string held, words;
  } cases[] = {
      {"short.tgz", gz.substr(0, gz.size() - 12), 1, "SHORT.TGZ", "failed Integrity"},
      {"flipped.7z", flipped(sound, sound.size() / 2), 1, "FLIPPED.7Z", "failed Integrity"},
      {"huff.rar", read_file(RAR_DIR + "rar5_truncated_huff.rar"), 1, "HUFF.RAR", "failed Integrity"},
      {"locked.7z", seven_zip({"-pSECRET"}), 2, "LOCKED.7Z", "could not be checked and was held"},
      {"hidden.7z", seven_zip({"-pSECRET", "-mhe=on"}), 2, "HIDDEN.7Z", "could not be checked and was held"},
      {"locked.rar", read_file(RAR_DIR + "rar4_encrypted.rar"), 2, "LOCKED.RAR", "could not be checked and was held"},
      {"virus.7z", infected, 1, "VIRUS.7Z", "failed Virus test"},
  };
  for (const Case& c : cases) {
    write_file(dir_.at("UP/" + c.name), c.bytes);
    ProgramRun run = velcheck({"--json", dir_.at("UP/" + c.name)});
    EXPECT_EQ(run.code, c.code) << c.name << "\n" << run.err;
    EXPECT_TRUE(has(run.err, c.name + " " + c.words)) << c.name << "\n" << run.err;
    EXPECT_FALSE(host_exists(dir_.at("UP/" + c.name))) << c.name;
    EXPECT_EQ(read_file(dir_.at("FAILED/" + c.held)), c.bytes) << c.name;
  }
  ProgramRun run = velcheck({"--json", dir_.at("FAILED/LOCKED.7Z")});
  EXPECT_TRUE(has(run.err, "encrypted archive")) << run.err;
  // Failures deleted when the board says so; an encrypted one is still held.
  set_config_line(21, "A");
  write_file(dir_.at("UP/flipped.7z"), flipped(sound, sound.size() / 2));
  write_file(dir_.at("UP/again.7z"), seven_zip({"-pSECRET"}));
  EXPECT_EQ(velcheck({dir_.at("UP/flipped.7z")}).code, 1);
  EXPECT_EQ(velcheck({dir_.at("UP/again.7z")}).code, 2);
  EXPECT_EQ(list_dir(dir_.at("UP")), std::vector<std::string>{});
  EXPECT_TRUE(host_exists(dir_.at("FAILED/AGAIN.7Z")));
}

// Conversion to ZIP packs the unpacked members: the upload comes back under the caller's
// stem with the new extension. The content, not the name, tells the kind.
TEST_F(VelcheckFormats, ConvertedToZipUnderTheCallersStemAndTheContentTellsTheKind) {
  std::string sound = seven_zip();
  write_file(dir_.at("UP/My Game.7z"), sound);
  write_file(dir_.at("UPLIST.BBS"), velcheck_upload_list({"MYGAME.7Z", "SPACEGAM.TGZ"}));
  ProgramRun run = velcheck({"--json", dir_.at("UP/My Game.7z")});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_TRUE(has(run.out, R"("path":")" + dir_.at("UP/My Game.zip") + "\"")) << run.out;
  EXPECT_TRUE(has(run.out, R"("kind":"7Z")")) << run.out;
  EXPECT_TRUE(has(run.out, R"("converted":true)")) << run.out;
  EXPECT_EQ(list_dir(dir_.at("UP")), std::vector<std::string>{"My Game.zip"});
  ProgramRun listed = run_program("/usr/bin/unzip", {"-Z1", dir_.at("UP/My Game.zip")});
  EXPECT_EQ(listed.out, "FILE_ID.DIZ\nGAME.EXE\n");
  EXPECT_EQ(run_program("/usr/bin/unzip", {"-p", dir_.at("UP/My Game.zip"), "FILE_ID.DIZ"}).out, DESCRIPTION);
  // A compressed tar's name loses both its extensions.
  write_file(dir_.at("UP/Space Game.tar.gz"), tar_of("-z"));
  run = velcheck({dir_.at("UP/Space Game.tar.gz")});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out, dir_.at("UP/Space Game.zip") + "\n");
  EXPECT_EQ(run_program("/usr/bin/unzip", {"-Z1", dir_.at("UP/Space Game.zip")}).out, "FILE_ID.DIZ\nGAME.EXE\n");
  EXPECT_EQ(read_file(dir_.at("UPLIST.BBS")).substr(3 + 176, 12), std::string("SPACEGAM.ZIP"));

  set_config_line(15, "H");
  // A name claiming another kind than the content comes back with the content's
  // extension; a name that claims none keeps its own.
  struct Case {
    std::string name, bytes, kind, back;
  } cases[] = {
      {"really7z.zip", sound, "7Z", "really7z.7z"},
      {"noextension", sound, "7Z", "noextension"},
      {"tarball", tar_of("-J"), "TXZ", "tarball"},
      {"really-zip.7z", velcheck_sound_zip(), "ZIP", "really-zip.zip"},
  };
  for (const Case& c : cases) {
    write_file(dir_.at("UP/" + c.name), c.bytes);
    run = velcheck({"--json", dir_.at("UP/" + c.name)});
    EXPECT_EQ(run.code, 0) << c.name << "\n" << run.err;
    EXPECT_TRUE(has(run.out, "\"kind\":\"" + c.kind + "\"")) << c.name << "\n" << run.out;
    EXPECT_TRUE(has(run.out, R"("integrity":"OK")")) << c.name << "\n" << run.out;
    EXPECT_TRUE(has(run.out, "\"path\":\"" + dir_.at("UP/" + c.back) + "\"")) << c.name << "\n" << run.out;
    EXPECT_EQ(read_file(dir_.at("UP/" + c.back)), c.bytes) << c.name;
    if (c.back != c.name) EXPECT_FALSE(host_exists(dir_.at("UP/" + c.name))) << c.name;
  }
}

// Archives that climb out of the work directory or link out of it fail, and nothing of the
// board, the upload directory or beside them changes.
TEST_F(VelcheckFormats, AHostileArchiveFailsAndTheBoardsFilesStayAsTheyWere) {
  set_config_line(15, "H");
  write_file(dir_.at("UP/neighbour.txt"), "beside the uploads");
  const std::vector<std::string> watched = {dir_.path(), dir_.at("board"), dir_.at("UP"), dir_.at("WORK")};
  std::string climbs = tar_entry("../../board/velmoro.cfg", "evil") + tar_entry("README.TXT", "hi") + tar_end();
  std::string links = tar_entry("OUT", "", '2', "../../board") + tar_entry("OUT/velmoro.cfg", "evil") + tar_end();
  std::string absolute = tar_entry(dir_.at("board/velmoro.log"), "evil") + tar_end();
  write_file(dir_.at("src/hostile.tar"), links);
  ProgramRun gz = run_program("/usr/bin/gzip", {"-c", dir_.at("src/hostile.tar")});
  fs::create_symlink("../../board/velmoro.cfg", dir_.at("src/CFG.LNK"));
  made("/usr/bin/7z", {"a", "-bd", "-snl", dir_.at("link.7z"), "GAME.EXE", "CFG.LNK"}, "link.7z");
  struct Case {
    std::string name, bytes;
  } cases[] = {
      {"climbs.tar", climbs},
      {"links.tar", links},
      {"absolute.tar", absolute},
      {"links.tgz", gz.out},
      {"links.7z", read_file(dir_.at("link.7z"))},
  };
  // velmoro.log gains the entry and velmoro.lck is taken; everything else stays as it was.
  auto states = [&watched] {
    std::vector<std::string> all;
    for (const std::string& dir : watched) {
      for (const std::string& state : file_states(dir)) {
        bool lock_or_log = state.rfind("velmoro.log ", 0) == 0 || state.rfind("velmoro.lck ", 0) == 0;
        if (!lock_or_log) all.push_back(dir + "/" + state);
      }
    }
    return all;
  };
  for (const Case& c : cases) {
    std::vector<std::string> before = states();
    write_file(dir_.at("UP/" + c.name), c.bytes);
    ProgramRun run = velcheck({"--json", dir_.at("UP/" + c.name)});
    EXPECT_EQ(run.code, 1) << c.name << "\n" << run.err << run.out;
    EXPECT_FALSE(host_exists(dir_.at("UP/" + c.name))) << c.name;
    for (const std::string& held : list_dir(dir_.at("FAILED"))) fs::remove(dir_.at("FAILED/" + held));
    EXPECT_EQ(states(), before) << c.name;
  }
  EXPECT_EQ(read_file(dir_.at("UP/neighbour.txt")), "beside the uploads");
  EXPECT_FALSE(has(read_file(dir_.at("board/velmoro.cfg")), "evil"));
}

// velmoro's own run takes no 7z: the same upload named .7z or with an extension no kind
// has is left as it was, logged alike.
TEST_F(VelcheckFormats, VelmoroLeavesA7zAsItLeavesAnyUnknownFile) {
  std::string sound = seven_zip();
  std::string logs[2];
  const char* names[2] = {"GAME.7Z", "GAME.QQQ"};
  for (int i = 0; i < 2; ++i) {
    write_file(dir_.at(std::string("UP/") + names[i]), sound);
    ProgramRun run = run_program(VELMORO_PATH, {"N", dir_.at("UP"), "JOHN_DOE"}, dir_.at("board"));
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(read_file(dir_.at(std::string("UP/") + names[i])), sound);
    fs::remove(dir_.at(std::string("UP/") + names[i]));
    logs[i] = read_file(dir_.at("board/velmoro.log"));
    fs::remove(dir_.at("board/velmoro.log"));
  }
  size_t at = logs[1].find("GAME.QQQ");
  ASSERT_NE(at, std::string::npos) << logs[1];
  logs[1].replace(at, 8, "GAME.7Z");
  // The log's lines carry the time: compare them without it.
  auto without_times = [](std::string text) {
    for (char& ch : text) if (ch >= '0' && ch <= '9') ch = '0';
    return text;
  };
  EXPECT_EQ(without_times(logs[0]), without_times(logs[1]));
  EXPECT_TRUE(has(logs[0], "SKIPPED")) << logs[0];
}
