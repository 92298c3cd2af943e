// velcheck against a velmoro run on a board of the same settings: for every kind of
// upload, the same verdicts, log entries, mailed reports, UPLIST.BBS records and disposal.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <sstream>

#include "tests/support/adapters_archives.hpp"
#include "tests/support/adapters_support.hpp"
#include "tests/support/clamav_support.hpp"
#include "tests/support/gif_bytes.hpp"
#include "tests/support/test_support.hpp"
#include "tests/support/velcheck_board.hpp"

namespace fs = std::filesystem;

namespace {

struct Upload {
  std::string name;
  std::string bytes;
};

// The log's entries without their clock, each with the error lines before it, sorted: the
// velmoro run takes its uploads in directory order, velcheck in the order it was called.
std::vector<std::string> log_entries(const std::string& log) {
  static const std::regex clock("Log opened at [0-9]{2}:[0-9]{2} on [0-9]+-[0-9]+-[0-9]+\\.");
  std::vector<std::string> entries;
  std::istringstream lines(std::regex_replace(log, clock, "Log opened at T."));
  std::string entry;
  for (std::string line; std::getline(lines, line);) {
    entry += line + "\n";
    if (line.rfind("   Integrity-", 0) == 0) {
      entries.push_back(entry);
      entry.clear();
    }
  }
  if (!entry.empty()) entries.push_back(entry);
  std::sort(entries.begin(), entries.end());
  return entries;
}

// The passed uploads that velmoro only tests, which velcheck scans as well.
const char* const TESTED_ONLY[] = {"DISK.TD0", "PHOTO.GIF"};

// A velmoro run's log as velcheck writes it: the passed pictures and disk images scanned.
std::string scanned_as_velcheck_scans(std::string log) {
  for (const char* name : TESTED_ONLY) {
    size_t at = log.find(std::string("uploaded the file ") + name);
    size_t cell = at == std::string::npos ? at : log.find("Virus test-SKIPPED", at);
    if (cell != std::string::npos) log.replace(cell, std::string("Virus test-SKIPPED").size(), "Virus test-OK     ");
  }
  return log;
}

// The mails but those of the passed pictures and disk images, whose reports tell of the
// scan velcheck made.
std::vector<std::string> without_tested_only(std::vector<std::string> found) {
  std::erase_if(found, [](const std::string& mail) {
    for (const char* name : TESTED_ONLY) {
      if (mail.find(name) != std::string::npos) return true;
    }
    return false;
  });
  return found;
}

// Each delivered mail's subject and body, sorted; the headers carry dates.
std::vector<std::string> mails(const std::string& maildir) {
  std::vector<std::string> found;
  if (!fs::exists(maildir)) return found;
  for (const auto& [name, message] : files_in(maildir)) {
    size_t subject = message.find("\nSubject: ");
    size_t body = message.find("\n\n");
    std::string line = subject == std::string::npos ? "" : message.substr(subject + 1, message.find('\n', subject + 1) - subject - 1);
    found.push_back(line + "\n" + (body == std::string::npos ? "" : message.substr(body + 2)));
  }
  std::sort(found.begin(), found.end());
  return found;
}

class VelcheckAgainstVelmoro : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"/usr/bin/zip", "/usr/bin/unzip", CLAMSCAN_PATH}) SKIP_UNLESS_INSTALLED(tool);
    write_eicar_database(shared_.at("DB"));
    fs::create_directories(shared_.at("EMPTY"));
    run_tools_ = velcheck_tools(shared_.at("DB"), shared_.at("EMPTY"), run_.at("MAIL"));
    check_tools_ = velcheck_tools(shared_.at("DB"), shared_.at("EMPTY"), check_.at("MAIL"));
  }

  // Every kind velmoro knows that the installed tools handle (SQZ has none), sound, damaged
  // and infected;
  // each converted one to a ZIP name of its own.
  std::vector<Upload> uploads() const {
    const std::vector<TestMember> members = {{"README.TXT", "read me\r\n"}, {"GAME.EXE", "MZ game code"}};
    std::string good = zip_bytes(members);
    std::vector<Upload> list = {{"GOOD.ZIP", good},
                                {"BROKEN.ZIP", flipped(good, good.size() / 3)},
                                {"FREEGAME.ZIP", zip_bytes({{"EICAR.COM", eicar_bytes()}})}};
    if (have_program("/usr/bin/unar") && have_program("/usr/bin/lsar")) {
      list.push_back({"LZHGAME.LZH", lzh_bytes(members, 1)});
      list.push_back({"ZOOGAME.ZOO", zoo_bytes(members)});
      list.push_back({"ARCGAME.ARC", arc_bytes(members)});
    }
    if (have_program("/usr/bin/arj")) list.push_back({"ARJGAME.ARJ", arj_bytes(members)});
    std::vector<TestTrack> tracks = {{0, 0, {{1, std::string(512, 'A'), 0}, {2, std::string(512, '\xE5'), 1}}}};
    list.push_back({"DISK.TD0", td0_bytes(tracks)});
    std::string damaged_disk = td0_bytes(tracks);
    damaged_disk[TD0_FIRST_SECTOR_DATA + 10] ^= 0x55;
    list.push_back({"BADDISK.TD0", damaged_disk});
    // A picture of the board's least size and colours, one under them, and one cut short.
    list.push_back({"PHOTO.GIF", gif_picture(320, 200, 256)});
    list.push_back({"TINY.GIF", gif_picture(4, 3)});
    std::string photo = gif_picture(320, 200, 256);
    list.push_back({"CUT.GIF", photo.substr(0, photo.size() / 2)});
    return list;
  }

  void prepare(const TempDir& dir, const AdapterCopy& tools, const std::string& action) {
    make_velcheck_board(dir, tools, action, true);
    // GIFTEST runs between two screen swaps, by the board's own velswap.exe.
    fs::copy_file(VELSWAP_PATH, dir.at("board/velswap.exe"), fs::copy_options::overwrite_existing);
    std::vector<std::string> names;
    for (const Upload& upload : uploads()) {
      write_file(dir.at("UP/" + upload.name), upload.bytes);
      names.push_back(upload.name);
    }
    write_file(dir.at("UPLIST.BBS"), velcheck_upload_list(names));
  }

  TempDir shared_, run_, check_;
  std::unique_ptr<AdapterCopy> run_tools_, check_tools_;
};

}  // namespace

TEST_F(VelcheckAgainstVelmoro, EveryUploadEndsAsAVelmoroRunLeavesIt) {
  for (const char* action : {"A", "B"}) {
    SCOPED_TRACE(action);
    for (const TempDir* dir : {&run_, &check_}) fs::remove_all(dir->at("UP")), fs::remove_all(dir->at("FAILED"));
    prepare(run_, *run_tools_, action);
    prepare(check_, *check_tools_, action);
    ProgramRun velmoro = run_program(VELMORO_PATH, {"N", run_.at("UP"), "JOHN_DOE"}, run_.at("board"));
    ASSERT_EQ(velmoro.code, 0) << velmoro.err;
    for (const Upload& upload : uploads()) {
      ProgramRun run = run_program(VELCHECK_PATH, {check_.at("UP/" + upload.name), "JOHN_DOE"}, check_.at("board"));
      bool passed = upload.name != "BROKEN.ZIP" && upload.name != "FREEGAME.ZIP" && upload.name != "BADDISK.TD0" &&
                    upload.name != "TINY.GIF" && upload.name != "CUT.GIF";
      EXPECT_EQ(run.code, passed ? 0 : 1) << upload.name << "\n" << run.err;
    }
    // The one difference: velcheck scans the pictures and disk images that velmoro only
    // tests, so that nothing passes it unscanned.
    EXPECT_EQ(log_entries(read_file(check_.at("board/velmoro.log"))),
              log_entries(scanned_as_velcheck_scans(read_file(run_.at("board/velmoro.log")))));
    EXPECT_EQ(read_file(check_.at("UPLIST.BBS")), read_file(run_.at("UPLIST.BBS")));
    EXPECT_EQ(files_in(check_.at("UP")), files_in(run_.at("UP")));
    EXPECT_EQ(files_in(check_.at("FAILED")), files_in(run_.at("FAILED")));
    EXPECT_EQ(without_tested_only(mails(check_.at("MAIL/SYSOP/new"))), without_tested_only(mails(run_.at("MAIL/SYSOP/new"))));
    EXPECT_FALSE(mails(check_.at("MAIL/SYSOP/new")).empty());
    // The tools' junk output of a velcheck call stays in its private directory.
    std::vector<std::string> run_board = tree_of(run_.at("board"));
    std::erase_if(run_board, [](const std::string& name) { return name.rfind("junkout", 0) == 0; });
    EXPECT_EQ(tree_of(check_.at("board")), run_board);
    fs::remove(run_.at("board/velmoro.log"));
    fs::remove(check_.at("board/velmoro.log"));
    fs::remove_all(run_.at("MAIL"));
    fs::remove_all(check_.at("MAIL"));
  }
}
