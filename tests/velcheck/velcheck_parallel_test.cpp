// velcheck calls on one board at the same time: each works in its own private directory,
// and the board's shared files get whole entries, one per call.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <thread>

#include "tests/support/adapters_archives.hpp"
#include "tests/support/adapters_support.hpp"
#include "tests/support/clamav_support.hpp"
#include "tests/support/test_support.hpp"
#include "tests/support/velcheck_board.hpp"

namespace fs = std::filesystem;

TEST(VelcheckParallel, EightCallsAtOnceLeaveEightWholeEntriesAndTheRightVerdicts) {
  for (const char* tool : {"/usr/bin/zip", "/usr/bin/unzip", "/usr/bin/arj", CLAMSCAN_PATH}) SKIP_UNLESS_INSTALLED(tool);
  TempDir dir;
  std::unique_ptr<AdapterCopy> tools = set_up_velcheck_board(dir, "A", true);
  struct Call {
    std::string name, listed_after;
    int code;
  };
  std::vector<Call> calls;
  std::vector<std::string> listed;
  std::string good = velcheck_sound_zip();
  for (int i = 1; i <= 6; ++i) {
    std::string stem = "GAME" + std::to_string(i);
    write_file(dir.at("UP/" + stem + ".ARJ"), arj_bytes({{"README.TXT", "read me " + stem + "\r\n"}}));
    calls.push_back({stem + ".ARJ", stem + ".ZIP", 0});
  }
  for (int i = 1; i <= 2; ++i) {
    std::string name = "BROKEN" + std::to_string(i) + ".ZIP";
    write_file(dir.at("UP/" + name), flipped(good, good.size() / 3));
    calls.push_back({name, name, 1});
  }
  for (const Call& call : calls) listed.push_back(call.name);
  write_file(dir.at("UPLIST.BBS"), velcheck_upload_list(listed));

  std::vector<ProgramRun> runs(calls.size());
  std::vector<std::thread> threads;
  for (size_t i = 0; i < calls.size(); ++i) {
    threads.emplace_back([&, i] {
      runs[i] = run_program(VELCHECK_PATH, {dir.at("UP/" + calls[i].name), "JOHN_DOE"}, dir.at("board"));
    });
  }
  for (std::thread& thread : threads) thread.join();

  std::string log = read_file(dir.at("board/velmoro.log"));
  std::string list = read_file(dir.at("UPLIST.BBS"));
  ASSERT_EQ(list.size(), 3 + 176 * calls.size());
  for (size_t i = 0; i < calls.size(); ++i) {
    const Call& call = calls[i];
    EXPECT_EQ(runs[i].code, call.code) << call.name << "\n" << runs[i].err;
    std::string verdict = call.code == 0 ? "Conversion-OK       Final-OK" : "Conversion-SKIPPED  Final-DELETED";
    std::regex entry("Log opened at [0-9:]+ on [0-9-]+\\.  JOHN DOE uploaded the file " + call.name +
                     "\r\n   Integrity-[A-Z]+ +Virus test-[A-Z]+ +" + verdict + "\r\n");
    EXPECT_TRUE(std::regex_search(log, entry)) << call.name << "\n" << log;
    EXPECT_EQ(list.substr(3 + 176 * i, call.listed_after.size() + 1), call.listed_after + '\0') << call.name;
    EXPECT_EQ(host_exists(dir.at("UP/" + call.listed_after)), call.code == 0) << call.name;
  }
  EXPECT_EQ(std::regex_search(log, std::regex("ERROR")), true) << "the damaged ones give their reasons";
  size_t entries = 0;
  for (size_t at = log.find("uploaded the file"); at != std::string::npos; at = log.find("uploaded the file", at + 1)) {
    ++entries;
  }
  EXPECT_EQ(entries, calls.size());
  std::vector<std::pair<std::string, std::string>> mails = files_in(dir.at("MAIL/SYSOP/new"));
  EXPECT_EQ(mails.size(), calls.size());
  for (const auto& [file, mail] : mails) {
    std::smatch named;
    ASSERT_TRUE(std::regex_search(mail, named, std::regex("\nSubject: Upload report: ([A-Z0-9]+\\.[A-Z]+) "))) << mail;
    EXPECT_NE(mail.find("\n\nJOHN DOE uploaded the file " + named[1].str() + " ("), std::string::npos) << mail;
  }
  for (const std::string& name : list_dir(dir.at("board"))) EXPECT_NE(name.rfind(".velcheck-", 0), 0u) << name;
}
