// velmoro itself on a board whose configuration points at the built adapters: real ZIP,
// ARJ and ARC uploads and a hand-built LZH upload are tested, unpacked, converted to ZIP
// and given the board's comment; a damaged upload is deleted; a ZIP upload is converted
// to LZH and to ZOO by our own packers; a virus upload lowers exactly its caller's access.
#include <algorithm>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <map>

#include "common/config.hpp"
#include "tests/support/adapters_archives.hpp"
#include "tests/support/adapters_support.hpp"
#include "tests/support/clamav_support.hpp"
#include "tests/support/board_fixture.hpp"
#include "tests/support/deflated_zip.hpp"
#include "tests/support/test_support.hpp"
#include "tests/support/tiny_disk.hpp"
#include "tests/support/board_setup.hpp"
#include "velmoro/state/run_state.hpp"

namespace {

const std::string ZIP = "/usr/bin/zip";
const std::string UNZIP = "/usr/bin/unzip";
const std::string ARJ = "/usr/bin/arj";
const std::string ARC = "/usr/bin/arc";
const std::string NOMARCH = "/usr/bin/nomarch";
const std::string LHASA = "/usr/bin/lhasa";
const std::string COMMENT = "Uploaded to The Board\r\nCall again!\r\n";

std::string long_text(const std::string& word) {
  std::string text;
  for (int i = 1; i <= 100; ++i) text += word + " " + std::to_string(i) + "\r\n";
  return text;
}

// UPLIST.BBS with a record for each upload.
std::string upload_list(const std::vector<std::string>& names) {
  std::string bytes(3 + 176 * names.size(), '\0');
  bytes[0] = static_cast<char>(names.size());
  for (size_t i = 0; i < names.size(); ++i) bytes.replace(3 + 176 * i, names[i].size(), names[i]);
  return bytes;
}

std::string listed_name(const std::string& list, int index) {
  std::string field = list.substr(3 + 176 * index, 12);
  return field.substr(0, field.find('\0'));
}

// The board of the in-process runs, its tools switched to the built adapters.
class AdapterBoard : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    for (const std::string& tool : {ZIP, UNZIP, ARJ, ARC, NOMARCH, LHASA}) {
      if (!have_program(tool)) GTEST_SKIP() << tool << " is not installed";
    }
    Config& c = settings();
    point_archivers_at(c, std::string(ADAPTERS_DIR) + "/");
    c.conversion_letter = "C";
    c.comment_mode = "B";
    c.failed_action = "A";
    write_config();
    write_file(board("comment.dat"), COMMENT);
  }

  // Makes a member file in the board's scratch directory and returns its path.
  std::string member(const std::string& name, const std::string& content) {
    write_file(board("scratch/" + name), content);
    return board("scratch/" + name);
  }
  std::string upload(const std::string& name) const { return board("UPLOADS/" + name); }

  // Every tool of the board is one of the copied adapters, and each upload's report is
  // mailed to SYSOP with nothing converted; velmoro.cfg is written by the caller.
  Config& mail_through(const AdapterCopy& tools) {
    Config& s = settings();
    point_tools_at(s, tools.path(""));
    s.mail_reports = "Y";
    s.mail_to_1 = "SYSOP";
    s.mail_to_2 = "NONE";
    s.conversion_letter = "H";
    return s;
  }

  // The members of a ZIP upload, unpacked by the adapter.
  std::vector<std::pair<std::string, std::string>> zip_members(const std::string& name) {
    TempDir out;
    EXPECT_EQ(run_program(adapter("pkunzip.exe"), {"-o", upload(name), out.path()}).code, 0) << name;
    return files_in(out.path());
  }
};

}  // namespace

TEST_F(AdapterBoard, VelmoroTestsUnpacksAndConvertsRealUploadsThroughTheAdapters) {
  std::string a = member("README.TXT", "read me\r\n"), b = member("GAME.EXE", long_text("code"));
  ASSERT_EQ(run_program(ZIP, {"-j", "-q", "-X", upload("GOOD.ZIP"), a, b}).code, 0);
  ASSERT_EQ(run_program(ARJ, {"a", "-i", "-y", "-e", upload("GAME.ARJ"), a, b}).code, 0);
  ASSERT_EQ(run_program(ARC, {"a", upload("OLD.ARC"), a, b}).code, 0);
  write_file(upload("DOCS.LZH"), lzh_bytes({{"README.TXT", "read me\r\n"}, {"GAME.EXE", long_text("code")}}, 1));
  std::string good = read_file(upload("GOOD.ZIP"));
  write_file(upload("BAD.ZIP"), flipped(good, good.size() / 2));
  write_file(board("uplist.bbs"), upload_list({"GOOD.ZIP", "GAME.ARJ", "OLD.ARC", "DOCS.LZH", "BAD.ZIP"}));

  ASSERT_EQ(run_velmoro({"N", uploads_dir(), "JOHN_DOE"}), 0) << log_text();

  EXPECT_EQ(list_dir(board("UPLOADS")),
            (std::vector<std::string>{"DOCS.ZIP", "GAME.ZIP", "GOOD.ZIP", "OLD.ZIP"}));
  std::vector<std::pair<std::string, std::string>> expected = {{"GAME.EXE", long_text("code")},
                                                               {"README.TXT", "read me\r\n"}};
  for (const char* name : {"DOCS.ZIP", "GAME.ZIP", "GOOD.ZIP", "OLD.ZIP"}) {
    EXPECT_EQ(zip_members(name), expected) << name;
    std::string archive = read_file(upload(name));
    EXPECT_EQ(archive.substr(archive.size() - COMMENT.size()), COMMENT) << name;
    EXPECT_EQ(run_program(UNZIP, {"-tqq", upload(name)}).code, 0) << name;
  }
  std::string list = read_file(board("uplist.bbs"));
  EXPECT_EQ(listed_name(list, 1), "GAME.ZIP");
  EXPECT_EQ(listed_name(list, 2), "OLD.ZIP");
  EXPECT_EQ(listed_name(list, 3), "DOCS.ZIP");
  EXPECT_FALSE(host_exists(board("WORK")));
  EXPECT_EQ(list_dir(board("FAILED")), std::vector<std::string>{});
}

TEST_F(AdapterBoard, ConvertsAZipUploadToLzhWithTheAdaptersOwnPacker) {
  settings().conversion_letter = "B";
  write_config();
  std::string a = member("README.TXT", "read me\r\n"), b = member("GAME.EXE", long_text("code"));
  ASSERT_EQ(run_program(ZIP, {"-j", "-q", "-X", upload("GAME.ZIP"), a, b}).code, 0);
  write_file(board("uplist.bbs"), upload_list({"GAME.ZIP"}));

  ASSERT_EQ(run_velmoro({"N", uploads_dir(), "JOHN_DOE"}), 0) << log_text();

  EXPECT_EQ(list_dir(board("UPLOADS")), std::vector<std::string>{"GAME.LZH"});
  EXPECT_EQ(listed_name(read_file(board("uplist.bbs")), 0), "GAME.LZH");
  EXPECT_EQ(run_program(LHASA, {"t", upload("GAME.LZH")}).code, 0);
  TempDir out;
  ASSERT_EQ(run_program(LHASA, {"xfiw=" + out.path(), upload("GAME.LZH")}).code, 0);
  // lhasa lower-cases the stored upper-case DOS names.
  EXPECT_EQ(files_in(out.path()), (std::vector<std::pair<std::string, std::string>>{
                                      {"game.exe", long_text("code")}, {"readme.txt", "read me\r\n"}}));
  EXPECT_EQ(list_dir(board("FAILED")), std::vector<std::string>{});
}

TEST_F(AdapterBoard, WhatCannotBeDoneHereIsReportedWithTheDosProgramsCodes) {
  settings().conversion_letter = "G";  // SQZ: no packer on this system
  settings().mail_reports = "Y";
  settings().slmail_path = board("tools/");
  write_config();
  install_fake_tool(board("tools"), "slmail.exe");
  std::string a = member("README.TXT", "read me\r\n");
  ASSERT_EQ(run_program(ARJ, {"a", "-i", "-y", "-e", upload("GAME.ARJ"), a}).code, 0);
  write_file(board("uplist.bbs"), upload_list({"GAME.ARJ"}));

  ASSERT_EQ(run_velmoro({"N", uploads_dir(), "JOHN_DOE"}), 0) << log_text();

  std::string report = read_file(board("velmoro.slm"));
  EXPECT_NE(report.find("\\whFile was decompressed successfully/integrity was okay.\\no"), std::string::npos)
      << report;
  EXPECT_NE(report.find("\\lrError creating archive file.\\no"), std::string::npos) << report;
  EXPECT_NE(log_text().find("ERROR: SQZ archives cannot be made on this system; GAME.ARJ was not converted."),
            std::string::npos) << log_text();
  EXPECT_NE(log_text().find("Conversion-FAIL     Final-KEPT"), std::string::npos) << log_text();
}

// An ARJ upload holding hard links to the board's user list and settings, by the names
// arj resolves against its working directory: the upload fails as damaged, no converted
// archive holds them, and both files keep their bytes, mode, link count and time.
TEST_F(AdapterBoard, AnArjUploadLinkingTheBoardsFilesFailsAndTheyStayAsTheyWere) {
  write_file(board("users.txt"), "SYSOP|secret\r\n");
  ASSERT_EQ(chmod(board("users.txt").c_str(), 0600), 0);
  write_file(upload("LINKS.ARJ"), arj_bytes({{"GOOD.TXT", "good\r\n"},
                                             {"USERS.TXT", "users.txt", true},
                                             {"CFG.TXT", "velmoro.cfg", true}}));
  write_file(board("uplist.bbs"), upload_list({"LINKS.ARJ"}));
  auto guarded = [&] {
    std::vector<std::string> states = file_states(board(""));
    std::erase_if(states, [](const std::string& state) {
      return !state.starts_with("users.txt ") && !state.starts_with("velmoro.cfg ");
    });
    return states;
  };
  std::vector<std::string> before = guarded();
  ASSERT_EQ(before.size(), 2u);

  run_velmoro({"N", uploads_dir(), "JOHN_DOE"});

  EXPECT_EQ(guarded(), before);
  EXPECT_EQ(list_dir(board("UPLOADS")), std::vector<std::string>{}) << log_text();
  EXPECT_NE(log_text().find("LINKS.ARJ"), std::string::npos) << log_text();
}

namespace {

struct TargetFormat {
  const char* letter;
  const char* extension;  // "" for no conversion
  const char* unpacker;   // the adapter that unpacks it, "" where none can
  std::vector<std::string> (*unpack_args)(const std::string& archive, const std::string& out);
};

std::vector<std::string> arj_unpack(const std::string& a, const std::string& out) { return {"e", "-y", a, out}; }
std::vector<std::string> lha_unpack(const std::string& a, const std::string& out) { return {"e", "/n2", a, out + "/"}; }
std::vector<std::string> zip_unpack(const std::string& a, const std::string& out) { return {"-o", a, out}; }
std::vector<std::string> pak_unpack(const std::string& a, const std::string& out) { return {"E", "/WA", a, out}; }
std::vector<std::string> arc_unpack(const std::string& a, const std::string& out) { return {a, out}; }
std::vector<std::string> zoo_unpack(const std::string& a, const std::string&) { return {"-extract", a}; }

// Every letter velsetup offers; the ones this host cannot pack must still lose nothing.
const TargetFormat TARGETS[] = {
    {"A", ".ARJ", "arj.exe", arj_unpack}, {"B", ".LZH", "lha.exe", lha_unpack},
    {"C", ".ZIP", "pkunzip.exe", zip_unpack}, {"D", ".PAK", "pak.exe", pak_unpack},
    {"E", ".ZOO", "zoo.exe", zoo_unpack}, {"F", ".ARC", "pkunpak.exe", arc_unpack},
    {"G", ".SQZ", "", nullptr}, {"H", "", "", nullptr},
};

// The log's verdict line of the upload, "" when there is none.
std::string verdict_of(const std::string& log, const std::string& name) {
  size_t at = log.find("uploaded the file " + name + "\r\n");
  if (at == std::string::npos) return "";
  size_t line = log.find('\n', at) + 1;
  return log.substr(line, log.find('\r', line) - line);
}

}  // namespace

// Every conversion letter with both failed actions, on sound ZIP, ARJ, ARC and LZH uploads:
// each upload ends converted with its record renamed, or unconverted under its own name
// with its record unchanged (in the holding directory when failures are kept). None is lost.
TEST_F(AdapterBoard, NoConversionTargetLosesASoundUpload) {
  std::string a = member("README.TXT", "read me\r\n"), b = member("GAME.EXE", long_text("code"));
  const std::vector<std::pair<std::string, std::string>> expected = {{"GAME.EXE", long_text("code")},
                                                                     {"README.TXT", "read me\r\n"}};
  const std::vector<std::string> names = {"ONE.ZIP", "TWO.ARJ", "THREE.ARC", "FOUR.LZH"};
  for (const TargetFormat& target : TARGETS) {
    for (const char* action : {"A", "B"}) {
      SCOPED_TRACE(std::string(target.letter) + action);
      std::filesystem::remove_all(uploads_dir());
      std::filesystem::remove_all(board("FAILED"));
      std::filesystem::create_directories(uploads_dir());
      std::filesystem::create_directories(board("FAILED"));
      std::filesystem::remove(board("velmoro.log"));
      ASSERT_EQ(run_program(ZIP, {"-j", "-q", "-X", upload("ONE.ZIP"), a, b}).code, 0);
      ASSERT_EQ(run_program(ARJ, {"a", "-i", "-y", "-e", upload("TWO.ARJ"), a, b}).code, 0);
      ASSERT_EQ(run_program(ARC, {"a", upload("THREE.ARC"), a, b}).code, 0);
      write_file(upload("FOUR.LZH"), lzh_bytes({{"README.TXT", "read me\r\n"}, {"GAME.EXE", long_text("code")}}, 1));
      std::map<std::string, std::string> originals;
      for (const std::string& name : names) originals[name] = read_file(upload(name));
      write_file(board("uplist.bbs"), upload_list(names));
      settings().conversion_letter = target.letter;
      settings().failed_action = action;
      write_config();
      run_state = RunState{};  // each run is a process of its own

      ASSERT_EQ(run_velmoro({"N", uploads_dir(), "JOHN_DOE"}), 0) << log_text();

      std::string list = read_file(board("uplist.bbs"));
      std::string log = log_text();
      for (size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        SCOPED_TRACE(name);
        std::string base = name.substr(0, name.find('.'));
        std::string converted = base + target.extension;
        std::string verdict = verdict_of(log, name);
        bool already = *target.extension == 0 || converted == name;
        if (verdict.find("Conversion-FAIL") == std::string::npos) {
          EXPECT_NE(verdict.find("Final-OK"), std::string::npos) << log;
          std::string now = already ? name : converted;
          EXPECT_EQ(listed_name(list, i), now);
          ASSERT_TRUE(host_exists(upload(now))) << log;
          if (!already && *target.unpacker) {
            TempDir out;
            std::string archive = upload(now);
            ASSERT_EQ(run_program(adapter(target.unpacker), target.unpack_args(archive, out.path()), out.path()).code, 0);
            EXPECT_EQ(files_in(out.path()), expected);
          }
          continue;
        }
        EXPECT_EQ(listed_name(list, i), name) << "the record stays as it was";
        EXPECT_FALSE(host_exists(upload(converted))) << "nothing half-made is posted";
        std::string kept = std::string(action) == "A" ? upload(name) : board("FAILED/" + name);
        EXPECT_EQ(read_file(kept), originals[name]) << log;
        EXPECT_NE(verdict.find(std::string(action) == "A" ? "Final-KEPT" : "Final-MOVED"), std::string::npos) << log;
      }
      EXPECT_EQ(log.find("Final-DELETED"), std::string::npos) << log;
    }
  }
}

// A real scanner that cannot complete (no signatures anywhere) passes nothing and deletes
// nothing: the upload is held in the holding directory under either failed action. A
// holding directory that is missing keeps it where it was, with an error line naming both.
TEST_F(AdapterBoard, AnUnfinishedScanOrAMissingHoldingDirectoryLosesNothing) {
  SKIP_UNLESS_INSTALLED("/usr/bin/clamscan");
  std::string a = member("README.TXT", "read me\r\n");
  TempDir empty;
  AdapterCopy tools("clamd_socket =\nclamav_database = " + empty.path() + "\n");
  const struct {
    const char* scanner;
    const char* action;
    bool holding_dir;
    const char* final_word;
  } cases[] = {
      {"scan.exe", "A", true, "Final-MOVED"},
      {"scan.exe", "B", true, "Final-MOVED"},
      {"nav.exe", "A", true, "Final-MOVED"},
      {"nav.exe", "B", true, "Final-MOVED"},
      {"scan.exe", "A", false, "Final-KEPT"},
      {"scan.exe", "B", false, "Final-KEPT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.scanner) + c.action + (c.holding_dir ? "" : " no holding directory"));
    std::filesystem::remove_all(uploads_dir());
    std::filesystem::remove_all(board("FAILED"));
    std::filesystem::create_directories(uploads_dir());
    if (c.holding_dir) std::filesystem::create_directories(board("FAILED"));
    std::filesystem::remove(board("velmoro.log"));
    ASSERT_EQ(run_program(ZIP, {"-j", "-q", "-X", upload("GOOD.ZIP"), a}).code, 0);
    std::string original = read_file(upload("GOOD.ZIP"));
    write_file(board("uplist.bbs"), upload_list({"GOOD.ZIP"}));
    settings().scanner_path = tools.path(c.scanner);
    settings().scanner_params = "NONE";
    settings().failed_action = c.action;
    write_config();
    run_state = RunState{};

    ASSERT_EQ(run_velmoro({"N", uploads_dir(), "JOHN_DOE"}), 0) << log_text();

    std::string log = log_text();
    EXPECT_NE(log.find("Virus test-FAIL     Conversion-SKIPPED  " + std::string(c.final_word)),
              std::string::npos) << log;
    bool moved = std::string(c.final_word) == "Final-MOVED";
    EXPECT_EQ(read_file(moved ? board("FAILED/GOOD.ZIP") : upload("GOOD.ZIP")), original);
    EXPECT_EQ(host_exists(upload("GOOD.ZIP")), !moved);
    EXPECT_EQ(listed_name(read_file(board("uplist.bbs")), 0), "GOOD.ZIP");
    if (!c.holding_dir) {
      EXPECT_NE(log.find("ERROR: Could not move GOOD.ZIP to the holding directory "), std::string::npos) << log;
      EXPECT_FALSE(host_exists(board("FAILED")));
    }
  }
}

TEST_F(AdapterBoard, ConversionLetterEPacksAZipUploadIntoOurOwnZooArchive) {
  if (!have_program("/usr/bin/unar") || !have_program("/usr/bin/lsar")) GTEST_SKIP() << "unar is not installed";
  settings().conversion_letter = "E";
  settings().comment_mode = "C";
  write_config();
  std::string a = member("README.TXT", "read me\r\n"), b = member("GAME.EXE", long_text("code"));
  ASSERT_EQ(run_program(ZIP, {"-j", "-q", "-X", upload("GOOD.ZIP"), a, b}).code, 0);
  write_file(board("uplist.bbs"), upload_list({"GOOD.ZIP"}));

  ASSERT_EQ(run_velmoro({"N", uploads_dir(), "JOHN_DOE"}), 0) << log_text();

  EXPECT_EQ(list_dir(board("UPLOADS")), std::vector<std::string>{"GOOD.ZOO"});
  EXPECT_EQ(listed_name(read_file(board("uplist.bbs")), 0), "GOOD.ZOO");
  EXPECT_EQ(run_program("/usr/bin/lsar", {"-t", upload("GOOD.ZOO")}).code, 0);
  TempDir out;
  ASSERT_EQ(run_program(adapter("zoo.exe"), {"-extract", upload("GOOD.ZOO")}, out.path()).code, 0);
  EXPECT_EQ(list_dir(out.path()), (std::vector<std::string>{"GAME.EXE", "README.TXT"}));
  EXPECT_EQ(read_file(out.at("GAME.EXE")), long_text("code"));
  EXPECT_EQ(read_file(out.at("README.TXT")), "read me\r\n");
  EXPECT_FALSE(host_exists(board("WORK")));
}

// A board whose unzip is missing cannot test a ZIP upload: the sound upload is held in the
// holding directory byte for byte, not deleted as damaged, and the log says why.
TEST_F(AdapterBoard, ASoundZipUploadIsKeptWhenUnzipIsMissing) {
  AdapterCopy tools("unzip = " + board("no-unzip") + "\n");
  Config& c = settings();
  point_archivers_at(c, tools.path(""));
  write_config();
  // bzip2 is a method only unzip reads here (zip stores a member too short to pack).
  std::string a = member("README.TXT", std::string(5000, 'r'));
  ASSERT_EQ(run_program(ZIP, {"-j", "-q", "-X", "-Z", "bzip2", upload("GOOD.ZIP"), a}).code, 0);
  std::string bytes = read_file(upload("GOOD.ZIP"));
  write_file(board("uplist.bbs"), upload_list({"GOOD.ZIP"}));

  ASSERT_EQ(run_velmoro({"N", uploads_dir(), "JOHN_DOE"}), 0) << log_text();

  EXPECT_EQ(read_file(board("FAILED/GOOD.ZIP")), bytes) << "the upload was not changed";
  EXPECT_FALSE(host_exists(upload("GOOD.ZIP")));
  EXPECT_NE(log_text().find("ERROR: GOOD.ZIP could not be tested on this system; the file was not passed."),
            std::string::npos)
      << log_text();
  EXPECT_NE(log_text().find("Final-MOVED"), std::string::npos) << log_text();
}

// A virus upload, found by the real scanner, lowers its caller through the built VALIDATE:
// a caller's name that ends in switches selects only the user of that whole name, by the
// configured levels, and the rest of the user list stays byte for byte.
TEST_F(AdapterBoard, AVirusUploadLowersOnlyTheUserOfTheCallersWholeName) {
  SKIP_UNLESS_INSTALLED(CLAMSCAN_PATH);
  const std::string long_name(60, 'L');  // over the 48 characters of the report's copy
  const std::string users =
      "DEMO CALLER|20|20\r\nDEMO CALLER /F999|20|20\r\nDEMO_CALLER_/A20|20|20\r\n/A20|20|20\r\n" +
      long_name.substr(0, 48) + "|20|20\r\n" + long_name + "|20|20\r\nSYSOP|100|100\r\n";
  write_eicar_database(board("DB"));
  std::filesystem::create_directories(board("EMPTY"));
  AdapterCopy tools("clamd_socket =\nclamav_database = " + board("EMPTY") + "\nsignature_dirs = " + board("DB") +
                    "\nuser_list = " + board("users.txt") + "\n");
  std::string tool_dir = tools.path("");
  const struct {
    std::string caller;
    const char* action;
    std::string line;
    std::string lowered;
  } cases[] = {
      {"DEMO_CALLER_/F999", "B", "DEMO CALLER /F999|20|20", "DEMO CALLER /F999|1|20"},
      {"DEMO_CALLER_/A20", "C", "DEMO_CALLER_/A20|20|20", "DEMO_CALLER_/A20|1|2"},
      {long_name, "A", long_name + "|20|20", long_name + "|20|2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caller + " action " + c.action);
    write_file(board("users.txt"), users);
    std::filesystem::remove(board("velmoro.log"));
    write_file(upload("FREEGAME.ZIP"), zip_bytes({{"EICAR.COM", eicar_bytes()}}));
    write_file(board("uplist.bbs"), upload_list({"FREEGAME.ZIP"}));
    Config& settings_now = settings();
    settings_now.scanner_path = tools.path("scan.exe");
    settings_now.scanner_params = "NONE";
    settings_now.validate_path = tool_dir;
    settings_now.access_action = c.action;
    settings_now.bbs_access_level = 1;
    settings_now.files_access_level = 2;
    write_config();
    run_state = RunState{};

    ASSERT_EQ(run_velmoro({"N", uploads_dir(), c.caller}), 0) << log_text();

    EXPECT_NE(log_text().find("Virus test-FAIL"), std::string::npos) << log_text();
    std::string expected = users;
    expected.replace(expected.find("\n" + c.line) + 1, c.line.size(), c.lowered);
    EXPECT_EQ(read_file(board("users.txt")), expected);
    // The scanner's finding is the one error line: lowering the caller went without one.
    std::string log = log_text();
    std::string finding = "ERROR: FREEGAME.ZIP: SCAN: virus found: EICAR.COM: " + std::string(EICAR_SIGNATURE) + " FOUND\r\n";
    EXPECT_EQ(log.find(finding), 0u) << log;
    EXPECT_EQ(log.find("ERROR", finding.size()), std::string::npos) << log;
  }
}

// A ZIP upload whose member declares 1,000 bytes and inflates to 4 GiB fails velmoro's
// test, not only its unpacking: it is held back whole, the sound upload beside it passes
// and the board's upload list keeps both records as they were.
TEST_F(AdapterBoard, AZipBombFailsTheTestAndIsHeldBackWhole) {
  settings().conversion_letter = "H";
  settings().failed_action = "B";
  write_config();
  std::string a = member("README.TXT", "read me\r\n");
  ASSERT_EQ(run_program(ZIP, {"-j", "-q", "-X", upload("GOOD.ZIP"), a}).code, 0);
  uint32_t crc = 0;
  std::string zeros = deflated_zeros(4095, crc);
  std::string bomb = packed_zip_bytes({{"BOMB.DAT", zeros, 8, crc, 1000}});
  write_file(upload("BOMB.ZIP"), bomb);
  std::string good = read_file(upload("GOOD.ZIP"));
  std::string list = upload_list({"BOMB.ZIP", "GOOD.ZIP"});
  write_file(board("uplist.bbs"), list);

  ASSERT_EQ(run_velmoro({"N", uploads_dir(), "JOHN_DOE"}), 0) << log_text();

  std::string log = log_text();
  EXPECT_NE(verdict_of(log, "BOMB.ZIP").find("Integrity-FAIL"), std::string::npos) << log;
  EXPECT_NE(verdict_of(log, "BOMB.ZIP").find("Final-MOVED"), std::string::npos) << log;
  EXPECT_NE(verdict_of(log, "GOOD.ZIP").find("Final-OK"), std::string::npos) << log;
  EXPECT_TRUE(read_file(board("FAILED/BOMB.ZIP")) == bomb);  // megabytes: not printed
  EXPECT_EQ(list_dir(board("UPLOADS")), std::vector<std::string>{"GOOD.ZIP"});
  EXPECT_EQ(read_file(upload("GOOD.ZIP")), good);
  EXPECT_EQ(read_file(board("uplist.bbs")), list);
  EXPECT_FALSE(host_exists(board("WORK")));
}

// A clamd that answers PING and never a scan costs one time_limit in a run, not one per
// upload: the first upload's scan times out, the rest are not completed at once, and
// every upload is held untouched, none passed.
TEST_F(AdapterBoard, AHungClamdCostsOneTimeLimitForAWholeRun) {
  SKIP_UNLESS_INSTALLED(CLAMDSCAN_PATH);
  SilentClamd clamd(board("clamd.ctl"));
  AdapterCopy tools("time_limit = 2\nclamd_socket = " + board("clamd.ctl") + "\nclamav_database =\n");
  BoardDirExported exported(board(""));
  const std::vector<std::string> names = {"ONE.ZIP", "TWO.ZIP", "THREE.ZIP", "FOUR.ZIP"};
  std::string a = member("README.TXT", "read me\r\n");
  std::map<std::string, std::string> originals;
  for (const std::string& name : names) {
    ASSERT_EQ(run_program(ZIP, {"-j", "-q", "-X", upload(name), a}).code, 0);
    originals[name] = read_file(upload(name));
  }
  write_file(board("uplist.bbs"), upload_list(names));
  settings().scanner_path = tools.path("scan.exe");
  settings().scanner_params = "NONE";
  settings().failed_action = "A";
  write_config();
  run_state = RunState{};

  auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(run_velmoro({"N", uploads_dir(), "JOHN_DOE"}), 0) << log_text();
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  EXPECT_EQ(clamd.scans_taken(), 1) << "clamd was given one scan in the whole run";
  EXPECT_LT(seconds, 2.0 + 0.5 * names.size()) << "one time limit, not one per upload";
  std::string log = log_text();
  size_t failed = 0;
  for (size_t at = log.find("Virus test-FAIL"); at != std::string::npos; at = log.find("Virus test-FAIL", at + 1)) ++failed;
  EXPECT_EQ(failed, names.size()) << log;
  for (const std::string& name : names) EXPECT_EQ(read_file(board("FAILED/" + name)), originals[name]) << name;
  EXPECT_EQ(list_dir(board("UPLOADS")), std::vector<std::string>{});
}

// A member stored 1,500 directories deep: whatever its unpacking leaves in the work
// directory goes with the clean-up, and the next upload on the board is not harmed.
TEST_F(AdapterBoard, AnUploadNestedFifteenHundredDeepNeverStopsTheBoard) {
  std::string deep;
  for (int i = 0; i < 1500; ++i) deep += "d/";
  write_file(upload("DEEP.ZIP"), zip_bytes({{"README.TXT", "read me\r\n"}, {deep + "DEEP.TXT", "deep"}}));
  write_file(board("uplist.bbs"), upload_list({"DEEP.ZIP"}));

  ASSERT_EQ(run_velmoro({"N", uploads_dir(), "JOHN_DOE"}), 0) << log_text();
  EXPECT_EQ(log_text().find("Could not remove temporary directory"), std::string::npos) << log_text();
  EXPECT_FALSE(host_exists(board("WORK")));

  std::string a = member("README.TXT", "read me\r\n");
  ASSERT_EQ(run_program(ZIP, {"-j", "-q", "-X", upload("GOOD.ZIP"), a}).code, 0);
  write_file(board("uplist.bbs"), upload_list({"GOOD.ZIP"}));
  std::filesystem::remove(board("velmoro.log"));
  run_state = RunState{};
  ASSERT_EQ(run_velmoro({"N", uploads_dir(), "JOHN_DOE"}), 0) << log_text();
  EXPECT_EQ(zip_members("GOOD.ZIP"), (std::vector<std::pair<std::string, std::string>>{
                                         {"README.TXT", "read me\r\n"}}));
  EXPECT_NE(log_text().find("GOOD.ZIP"), std::string::npos);
  EXPECT_EQ(log_text().find("ERROR"), std::string::npos) << log_text();
  EXPECT_FALSE(host_exists(board("WORK")));
}

// Every stage that fails through a real adapter gives the adapter's own last line on
// standard error, once in the log before the upload's entry and once in the report after
// the stage's own message: a damaged ZIP, an unzip that is missing, a virus and its
// member, a scan without signatures that must never read like a virus. A report SLMAIL
// could not deliver is logged with SLMAIL's reason instead of passing in silence.
TEST_F(AdapterBoard, EachFailedStageLogsAndReportsTheAdaptersReason) {
  std::filesystem::create_directories(board("EMPTY"));
  write_eicar_database(board("DB"));
  std::string a = member("README.TXT", "read me\r\n");
  ASSERT_EQ(run_program(ZIP, {"-j", "-q", "-X", upload("GOOD.ZIP"), a}).code, 0);
  const std::string good = read_file(upload("GOOD.ZIP"));
  std::filesystem::remove(upload("GOOD.ZIP"));
  // PKUNZIP reads deflated and stored members itself; a bzip2 member needs unzip.
  std::string long_text = member("LONG.TXT", std::string(5000, 'r'));
  ASSERT_EQ(run_program(ZIP, {"-j", "-q", "-X", "-Z", "bzip2", upload("GOOD.ZIP"), long_text}).code, 0);
  const std::string good_for_unzip = read_file(upload("GOOD.ZIP"));
  std::filesystem::remove(upload("GOOD.ZIP"));
  const std::string eicar_zip = zip_bytes({{"EICAR.COM", eicar_bytes()}});
  const std::string base = "clamd_socket =\nclamav_database = " + board("EMPTY") + "\nmail_dir = " + board("MAIL") + "\n";
  const struct {
    const char* what;
    std::string settings;
    std::string bytes;
    bool scanned;
    std::string reason;
  } cases[] = {
      {"a damaged ZIP", base, flipped(good, good.size() / 3), false,
       "PKUNZIP: damaged archive: member README.TXT: its data does not match"},
      {"no unzip", base + "unzip = " + board("no-unzip") + "\n", good_for_unzip, false,
       "PKUNZIP: cannot start " + board("no")},
      {"a virus", base + "signature_dirs = " + board("DB") + "\n", eicar_zip, true,
       "SCAN: virus found: EICAR.COM: " + std::string(EICAR_SIGNATURE) + " FOUND"},
      {"no signatures", base, good, true, "SCAN: no virus signatures in " + board("EMPTY") + ": scan not completed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.scanned && !have_program(CLAMSCAN_PATH)) continue;
    AdapterCopy tools(c.settings);
    Config& s = mail_through(tools);
    s.scanner_path = c.scanned ? tools.path("scan.exe") : "NONE";
    s.scanner_params = "NONE";
    write_config();
    for (const char* old : {"velmoro.log", "velmoro.slm"}) std::filesystem::remove(board(old));
    std::filesystem::remove_all(board("MAIL"));
    write_file(upload("UP.ZIP"), c.bytes);
    write_file(board("uplist.bbs"), upload_list({"UP.ZIP"}));
    run_state = RunState{};

    ASSERT_EQ(run_velmoro({"N", uploads_dir(), "JOHN_DOE"}), 0) << log_text();

    std::string log = log_text();
    // The reason may be cut to a screen line: what is checked is its start.
    size_t reason_at = log.find("ERROR: UP.ZIP: " + c.reason);
    EXPECT_NE(reason_at, std::string::npos) << log;
    EXPECT_LT(reason_at, log.find("Log opened at")) << "before the upload's entry";
    EXPECT_EQ(log.find("could not be mailed"), std::string::npos) << "the report was delivered: " << log;
    std::string report = read_file(board("velmoro.slm"));
    EXPECT_NE(report.find(R"(\no)" "\r\n\r\n" R"(\whReason given: )" + c.reason), std::string::npos)
        << report;
  }
}

TEST_F(AdapterBoard, AReportThatCouldNotBeMailedIsLoggedWithSlmailsReason) {
  AdapterCopy tools("mail_command = /bin/false\n");
  mail_through(tools);
  write_config();
  std::string a = member("README.TXT", "read me\r\n");
  ASSERT_EQ(run_program(ZIP, {"-j", "-q", "-X", upload("GOOD.ZIP"), a}).code, 0);
  write_file(board("uplist.bbs"), upload_list({"GOOD.ZIP"}));

  ASSERT_EQ(run_velmoro({"N", uploads_dir(), "JOHN_DOE"}), 0) << log_text();

  std::string log = log_text();
  size_t error_at = log.find("ERROR: The upload report could not be mailed to SYSOP: SLMAIL: mail to SYSOP not delivered");
  EXPECT_NE(error_at, std::string::npos) << log;
  EXPECT_LT(error_at, log.find("Log opened at")) << log;
  EXPECT_NE(log.find("Final-OK"), std::string::npos) << "the upload itself passed";
}

// The reports of a real run through the real SLMAIL into the board's Maildir: each mail's
// subject names its upload and verdict, the sender is the address of the settings, and a
// caller's name typed in UTF-8 reads as typed, while the report file keeps its bytes.
TEST_F(AdapterBoard, EachReportMailNamesItsUploadAndVerdictAndTheCallerAsTyped) {
  AdapterCopy tools("mail_dir = " + board("MAIL") + "\nmail_from = uploads@bbs.example\n");
  mail_through(tools);
  write_config();
  std::string a = member("README.TXT", "read me\r\n");
  ASSERT_EQ(run_program(ZIP, {"-j", "-q", "-X", upload("GOOD.ZIP"), a}).code, 0);
  std::string good = read_file(upload("GOOD.ZIP"));
  write_file(upload("BAD.ZIP"), flipped(good, good.size() / 3));
  write_file(board("uplist.bbs"), upload_list({"GOOD.ZIP", "BAD.ZIP"}));

  ASSERT_EQ(run_velmoro({"N", uploads_dir(), "J\xC3\x96RG_M\xC3\x9C" "LLER"}), 0) << log_text();

  std::vector<std::string> subjects;
  for (const auto& [name, message] : files_in(board("MAIL/SYSOP/new"))) {
    std::string head = message.substr(0, message.find("\n\n"));
    size_t at = head.find("\nSubject: ");
    ASSERT_NE(at, std::string::npos) << head;
    subjects.push_back(head.substr(at + 10, head.find('\n', at + 1) - at - 10));
    EXPECT_EQ(head.rfind("From: \"Velmoro 1.5d\" <uploads@bbs.example>\n", 0), 0u) << head;
    std::string body = message.substr(message.find("\n\n") + 2);
    EXPECT_EQ(body.rfind("JÖRG MÜLLER uploaded the file ", 0), 0u) << body;
  }
  std::sort(subjects.begin(), subjects.end());
  EXPECT_EQ(subjects, (std::vector<std::string>{"Upload report: BAD.ZIP deleted", "Upload report: GOOD.ZIP passed"}));
  EXPECT_EQ(read_file(board("velmoro.slm")).rfind("\\yeJ\xC3\x96RG M\xC3\x9C" "LLER \\whuploaded the file ", 0), 0u)
      << "the report file keeps the name's bytes";
}

// Sound ARJ, ARC, LZH and ZOO uploads, converted to ZIP with the work directory on a full
// disk: none is deleted under failed action A, none is converted from members cut short;
// each is held byte for byte as not checked.
TEST_F(AdapterBoard, AFullWorkDiskLosesNoSoundUploadAndPassesNoneCutShort) {
  if (!have_program("/usr/bin/unar") || !have_program("/usr/bin/lsar")) GTEST_SKIP() << "unar is not installed";
  TinyDisk disk;
  SKIP_UNLESS_MOUNTED(disk);
  write_file(disk.at("FILLER"), std::string(60 * 1024, 'f'));  // all but a page
  settings().work_dir = disk.at("WORK");
  write_config();
  const std::vector<TestMember> members = {{"A.TXT", std::string(3000, 'a')}, {"B.TXT", std::string(3000, 'b')},
                                           {"C.TXT", std::string(3000, 'c')}};
  std::string a = member("A.TXT", members[0].data), b = member("B.TXT", members[1].data);
  std::string c = member("C.TXT", members[2].data);
  ASSERT_EQ(run_program(ARJ, {"a", "-i", "-y", "-e", upload("TWO.ARJ"), a, b, c}).code, 0);
  ASSERT_EQ(run_program(ARC, {"a", upload("THREE.ARC"), a, b, c}).code, 0);
  write_file(upload("FOUR.LZH"), lzh_bytes(members, 1));
  write_file(upload("FIVE.ZOO"), zoo_bytes(members));
  const std::vector<std::string> names = {"TWO.ARJ", "THREE.ARC", "FOUR.LZH", "FIVE.ZOO"};
  std::map<std::string, std::string> originals;
  for (const std::string& name : names) originals[name] = read_file(upload(name));
  write_file(board("uplist.bbs"), upload_list(names));

  run_velmoro({"N", uploads_dir(), "JOHN_DOE"});

  std::string log = log_text();
  EXPECT_EQ(log.find("Final-DELETED"), std::string::npos) << log;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_NE(log.find("ERROR: " + name + " could not be tested on this system; the file was not passed."),
              std::string::npos)
        << log;
    EXPECT_NE(verdict_of(log, name).find("Final-MOVED"), std::string::npos) << log;
    EXPECT_EQ(read_file(board("FAILED/" + name)), originals[name]);
  }
  EXPECT_EQ(list_dir(board("UPLOADS")), std::vector<std::string>{}) << "nothing converted from short members";
}
