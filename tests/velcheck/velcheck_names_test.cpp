// velcheck and the caller's file names: any Linux name is checked under a DOS name of its
// own and comes back under the caller's name, case kept, without writing over anything.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/adapters_archives.hpp"
#include "tests/support/adapters_support.hpp"
#include "tests/support/clamav_support.hpp"
#include "tests/support/gif_bytes.hpp"
#include "tests/support/test_support.hpp"
#include "tests/support/velcheck_board.hpp"
#include "velcheck/dos_name.hpp"

namespace fs = std::filesystem;

namespace {

class VelcheckNames : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"/usr/bin/zip", "/usr/bin/unzip", CLAMSCAN_PATH}) SKIP_UNLESS_INSTALLED(tool);
    tools_ = set_up_velcheck_board(dir_, "B");
  }
  ProgramRun velcheck(const std::vector<std::string>& args) { return run_velcheck(dir_, args); }

  TempDir dir_;
  std::unique_ptr<AdapterCopy> tools_;
};

}  // namespace

TEST(VelcheckDosName, AnyNameGetsAnEightThreeNameAndTheResultGoesBackUnderTheCallers) {
  struct Case {
    std::string name, dos;
  } cases[] = {
      {"good.zip", "GOOD.ZIP"},
      {"My Game.arj", "MYGAME.ARJ"},
      {"\xC3\xBCn\xC3\xAF" "c\xC3\xB6" "d\xC3\xA9.zip", "NCD.ZIP"},
      {std::string(200, 'a') + ".zip", "AAAAAAAA.ZIP"},
      {"archive", "ARCHIVE"},
      {"photo.jpeg", "PHOTO"},
      {".zip", "ZIP"},
      {"con.zip", "UPLOAD.ZIP"},
      {"\xE2\x98\x83.zip", "UPLOAD.ZIP"},
      {"x\n\x1b.z p", "X"},
      {"--json", "JSON"},
      {"---", "UPLOAD"},
      {"Space Game.tar.gz", "SPACEGAM.GZ"},
      {"game.TAR.BZ2", "GAME.BZ2"},
      {"tar.xz", "TAR.XZ"},
  };
  for (const Case& c : cases) EXPECT_EQ(dos_name_for(c.name), c.dos) << c.name;
  struct Back {
    std::string result, dos, caller, back;
  } backs[] = {
      {"GOOD.ZIP", "GOOD.ZIP", "good.zip", "good.zip"},
      {"MYGAME.ZIP", "MYGAME.ARJ", "My Game.arj", "My Game.zip"},
      {"GAME.ZIP", "GAME.ARJ", "GAME.ARJ", "GAME.ZIP"},
      {"ARCHIVE.ZIP", "ARCHIVE", "archive", "archive.zip"},
      {"PHOTO.ZIP", "PHOTO", "photo.jpeg", "photo.jpeg.zip"},
      {"SPACEGAM.ZIP", "SPACEGAM.TGZ", "Space Game.tar.gz", "Space Game.zip"},
      {"GAME.ZIP", "GAME.TBZ", "GAME.TAR.BZ2", "GAME.ZIP"},
      {"GAME.ZIP", "GAME.7Z", "game.7z", "game.zip"},
      // A name that claims another kind than the content it was checked as takes the
      // content's: a picture named .zip could carry an unchecked ZIP behind it.
      {"PHOTO.GIF", "PHOTO.GIF", "photo.zip", "photo.gif"},
      {"GAME.7Z", "GAME.7Z", "game.ZIP", "game.7Z"},
      {"SPACEGAM.7Z", "SPACEGAM.7Z", "Space Game.tar.gz", "Space Game.7z"},
      {"SPACEGAM.TGZ", "SPACEGAM.TGZ", "Space Game.tar.gz", "Space Game.tar.gz"},
      {"DATA.ZIP", "DATA.ZIP", "data.bin", "data.bin"},
  };
  for (const Back& b : backs) EXPECT_EQ(caller_name_for(b.result, b.dos, b.caller), b.back) << b.caller;
  EXPECT_EQ(numbered_name("My Game.zip", 2), "My Game-2.zip");
  EXPECT_EQ(numbered_name("archive", 1), "archive-1");
}

TEST_F(VelcheckNames, EveryNameIsCheckedAndComesBackAsTheCallerGaveIt) {
  const std::string good = velcheck_sound_zip();
  struct Case {
    std::string name;
    int code;
  } cases[] = {
      {"my file.zip", 0},
      {"\xC3\xBCn\xC3\xAF" "c\xC3\xB6" "d\xC3\xA9.zip", 0},
      {std::string(200, 'n') + ".zip", 0},
      {"good.zip", 0},
      {"Good.Zip", 0},
      {"MYFILE.ZIP", 0},  // the DOS name of "my file.zip", checked while that one is there
  };
  for (const Case& c : cases) write_file(dir_.at("UP/" + c.name), good);
  for (const Case& c : cases) {
    ProgramRun run = velcheck({"--", dir_.at("UP/" + c.name), "JOHN_DOE"});
    EXPECT_EQ(run.code, c.code) << c.name << "\n" << run.err;
    EXPECT_EQ(run.out, dir_.at("UP/" + c.name) + "\n") << c.name;
    EXPECT_EQ(read_file(dir_.at("UP/" + c.name)), good) << c.name;
  }
  EXPECT_EQ(list_dir(dir_.at("UP")).size(), std::size(cases));
  EXPECT_EQ(list_dir(dir_.at("FAILED")), std::vector<std::string>{});
  EXPECT_EQ(list_dir(dir_.at("board")), (std::vector<std::string>{"compress.dat", "reject.dat", "remove.dat",
                                                                   "velmoro.cfg", "velmoro.lck", "velmoro.log"}));
}

// A damaged upload of a long Linux name is held as the board's failed action says, and the
// caller's name is gone; a converted one comes back under the caller's stem and the new
// extension, beside a file of that name already there, which stays as it was.
TEST_F(VelcheckNames, AFailureGoesWhereTheBoardSaysAndAConversionNeverWritesOverANeighbour) {
  SKIP_UNLESS_INSTALLED("/usr/bin/arj");
  const std::string broken_name = "a-long-upload-name-" + std::string(150, 'x') + ".zip";
  std::string good = velcheck_sound_zip();
  write_file(dir_.at("UP/" + broken_name), flipped(good, good.size() / 3));
  ProgramRun run = velcheck({dir_.at("UP/" + broken_name)});
  EXPECT_EQ(run.code, 1) << run.err;
  EXPECT_NE(run.err.find(broken_name + " failed Integrity and was moved to the board's holding directory"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(list_dir(dir_.at("UP")), std::vector<std::string>{});
  EXPECT_EQ(list_dir(dir_.at("FAILED")), std::vector<std::string>{"A-LONG-U.ZIP"});

  write_file(dir_.at("UP/My Game.arj"), arj_bytes({{"README.TXT", "read me\r\n"}}));
  write_file(dir_.at("UP/My Game.zip"), "a neighbour");
  write_file(dir_.at("UPLIST.BBS"), velcheck_upload_list({"MYGAME.ARJ"}));
  run = velcheck({dir_.at("UP/My Game.arj")});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out, dir_.at("UP/My Game-1.zip") + "\n");
  EXPECT_EQ(list_dir(dir_.at("UP")), (std::vector<std::string>{"My Game-1.zip", "My Game.zip"}));
  EXPECT_EQ(read_file(dir_.at("UP/My Game.zip")), "a neighbour");
  EXPECT_EQ(run_program("/usr/bin/unzip", {"-tqq", dir_.at("UP/My Game-1.zip")}).code, 0);
  EXPECT_EQ(read_file(dir_.at("UPLIST.BBS")).substr(3, 10), std::string("MYGAME.ZIP"));
}

// Without an extension, or with one that does not tell, the content names the kind; a file
// that is no archive is scanned as it is, and passes only when clean.
// A picture passes the GIF test however much follows its trailer: velcheck scans it as it
// is, so a ZIP behind it is scanned too, and a clean one named as an archive comes back
// named as what it is, so that no archive reader takes it for one.
TEST_F(VelcheckNames, APictureIsScannedAsItIsAndKeepsNoArchiveName) {
  // GIFTEST runs between two screen swaps, by the board's own velswap.exe.
  fs::copy_file(VELSWAP_PATH, dir_.at("board/velswap.exe"));
  std::string picture = gif_picture(320, 200, 256);
  write_file(dir_.at("UP/game.zip"), picture + zip_bytes({{"EICAR.COM", eicar_bytes()}}));
  ProgramRun run = velcheck({"--json", dir_.at("UP/game.zip")});
  EXPECT_EQ(run.code, 1) << run.err;
  EXPECT_TRUE(run.out.find("\"virus\":\"FAIL\"") != std::string::npos) << run.out;
  EXPECT_FALSE(host_exists(dir_.at("UP/game.zip")));
  EXPECT_TRUE(host_exists(dir_.at("FAILED/GAME.GIF")));

  write_file(dir_.at("UP/photo.zip"), picture);
  run = velcheck({"--json", dir_.at("UP/photo.zip")});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_TRUE(run.out.find("\"kind\":\"GIF\",\"stages\":{\"integrity\":\"OK\",\"virus\":\"OK\"") != std::string::npos)
      << run.out;
  EXPECT_EQ(read_file(dir_.at("UP/photo.gif")), picture);
  EXPECT_FALSE(host_exists(dir_.at("UP/photo.zip")));
}

// A stopped call's note naming a file that is not its result (the move had not happened,
// or the name was another caller's): the next call's recovery leaves every file as it was.
TEST_F(VelcheckNames, ARecoveryRemovesTheCallersFileOnlyWhereItsResultStands) {
  write_file(dir_.at("UP/game.arj"), "the caller's upload");
  write_file(dir_.at("UP/game.zip"), "another caller's file");
  std::string left = dir_.at("board/.velcheck-ABC123");
  fs::create_directories(left);
  write_file(left + "/owner.lck", "");
  const std::string nul(1, '\0');
  write_file(left + "/putting-back", dir_.at("UP/game.arj") + nul + dir_.at("UP/game.zip") + nul + "1:1" + nul);
  write_file(dir_.at("UP/trigger.zip"), velcheck_sound_zip());
  ProgramRun run = velcheck({dir_.at("UP/trigger.zip")});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_NE(run.err.find("recovered what a stopped check left"), std::string::npos) << run.err;
  EXPECT_EQ(read_file(dir_.at("UP/game.arj")), "the caller's upload");
  EXPECT_EQ(read_file(dir_.at("UP/game.zip")), "another caller's file");
  EXPECT_FALSE(host_exists(left));
}

TEST_F(VelcheckNames, TheContentTellsTheKindAndAPlainFileIsScannedAsItIs) {
  std::string good = velcheck_sound_zip();
  struct Case {
    std::string name, bytes;
    int code;
    const char* held;  // its name in the holding directory, or nullptr
  } cases[] = {
      {"archive", good, 0, nullptr},
      {"archive.bin", good, 0, nullptr},
      {"notes.txt", "just a text\r\n", 0, nullptr},
      {"program", "MZ a program that is no self-extractor", 0, nullptr},
      {"eicar.com", eicar_bytes(), 1, "EICAR.COM"},
      {"broken", flipped(good, good.size() / 3), 1, "BROKEN.ZIP"},
  };
  for (const Case& c : cases) {
    write_file(dir_.at("UP/" + c.name), c.bytes);
    ProgramRun run = velcheck({"--json", dir_.at("UP/" + c.name)});
    EXPECT_EQ(run.code, c.code) << c.name << "\n" << run.err;
    EXPECT_EQ(host_exists(dir_.at("UP/" + c.name)), c.held == nullptr) << c.name;
    if (c.held != nullptr) EXPECT_EQ(read_file(dir_.at(std::string("FAILED/") + c.held)), c.bytes) << c.name;
    if (c.held == nullptr) EXPECT_EQ(read_file(dir_.at("UP/" + c.name)), c.bytes) << c.name;
    // A plain file is not tested: only scanned.
    bool plain = c.name == "notes.txt" || c.name == "program" || c.name == "eicar.com";
    EXPECT_EQ(run.out.find("\"integrity\":\"SKIPPED\"") != std::string::npos, plain) << c.name << "\n" << run.out;
  }
  EXPECT_NE(read_file(dir_.at("board/velmoro.log")).find("uploaded the file NOTES.TXT\r\n   Integrity-SKIPPED  Virus test-OK "),
            std::string::npos);
  // With no scanner configured (line 9) a plain file cannot be checked, and stays as it was.
  std::string cfg = read_file(dir_.at("board/velmoro.cfg"));
  size_t line9 = 0;
  for (int line = 0; line < 8; ++line) line9 = cfg.find("\r\n", line9) + 2;
  cfg.replace(line9, cfg.find("\r\n", line9) - line9, "NONE");
  write_file(dir_.at("board/velmoro.cfg"), cfg);
  ProgramRun run = velcheck({dir_.at("UP/notes.txt")});
  EXPECT_EQ(run.code, 2) << run.err;
  EXPECT_EQ(read_file(dir_.at("UP/notes.txt")), "just a text\r\n");
}
