// The adapters' shared pieces that the program tests reach only in part: DOS name
// patterns, the command tail, stored paths that leave, and the settings file; and, run as
// programs, the time limit and an interrupted adapter cleaning up after itself.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "adapters/archive/members.hpp"
#include "adapters/common/command_line.hpp"
#include "adapters/common/dos_files.hpp"
#include "adapters/common/settings.hpp"
#include "common/check_status.hpp"
#include "tests/support/adapters_archives.hpp"
#include "tests/support/adapters_support.hpp"
#include "tests/support/test_support.hpp"

using namespace adapters;

namespace fs = std::filesystem;

extern char** environ;

TEST(AdapterPieces, DosPatternsMatchNameAndExtensionApartIgnoringCase) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.*", "GAME.EXE", true},      {"*.*", "README", true},        {"*.*", "a.b.c", true},
      {"*", "README", true},          {"*", "GAME.EXE", false},       {"*.TXT", "read.me.txt", true},
      {"*.TXT", "readme.txt", true},  {"*.TXT", "README.DOC", false}, {"G?ME.*", "GAME.ZIP", true},
      {"GAME?.*", "GAME.ZIP", true},  {"G?ME.*", "GME.ZIP", false},   {"GAME.ZIP", "game.zip", true},
      {"GAME.ZIP", "GAMES.ZIP", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dos_pattern_matches(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
  }
}

TEST(AdapterPieces, APatternListsOnlyVisibleRegularFilesSorted) {
  TempDir dir;
  write_file(dir.at("B.TXT"), "b");
  write_file(dir.at("A.TXT"), "a");
  write_file(dir.at(".hidden"), "h");
  write_file(dir.at("SUB/C.TXT"), "c");
  fs::create_symlink(dir.at("A.TXT"), dir.at("LINK.TXT"));
  EXPECT_EQ(expand_file_argument(dir.path() + "\\*.*"), (std::vector<std::string>{dir.at("A.TXT"), dir.at("B.TXT")}));
  EXPECT_EQ(expand_file_argument("C:" + dir.path() + "\\b.txt"), std::vector<std::string>{dir.at("B.TXT")});
  EXPECT_EQ(expand_file_argument(dir.at("MISSING.TXT")), std::vector<std::string>{});
  EXPECT_EQ(expand_file_argument(dir.at("NODIR") + "\\*.*"), std::vector<std::string>{});
}

TEST(AdapterPieces, TheCommandTailIsSplitOnBlanksAndMatchedIgnoringCase) {
  std::vector<std::string> argv_words = {"arj.exe", "C", "-Y  x.arj", "-zCOMMENT.DAT"};
  std::vector<char*> argv;
  for (std::string& word : argv_words) argv.push_back(word.data());
  std::vector<std::string> words = tail_words(static_cast<int>(argv.size()), argv.data());
  EXPECT_EQ(words, (std::vector<std::string>{"C", "-Y", "x.arj", "-zCOMMENT.DAT"}));
  const CommandForm forms[] = {{Operation::TEST, {"t", WORD_ARCHIVE}}, {Operation::COMMENT, {"c", "-y", WORD_ARCHIVE, WORD_Z_COMMENT}}};
  Request request;
  ASSERT_TRUE(match_command(forms, words, request));
  EXPECT_EQ(request.operation, Operation::COMMENT);
  EXPECT_EQ(request.archive, "x.arj");
  EXPECT_EQ(request.comment, "COMMENT.DAT");
  EXPECT_FALSE(match_command(forms, {"c", "-y", "x.arj", "-z"}, request));
  EXPECT_FALSE(match_command(forms, {"t"}, request));
}

TEST(AdapterPieces, StoredPathsThatLeaveTheirDirectory) {
  struct Case {
    const char* path;
    bool leaves;
  } cases[] = {
      {"GOOD.TXT", false},     {"SUB/DIR/A.TXT", false}, {"SUB\\A.TXT", false},    {"./A.TXT", false},
      {"A..B.TXT", false},     {"...", false},           {"../A.TXT", true},       {"..\\A.TXT", true},
      {"SUB/../../A", true},   {"SUB\\..", true},        {"/etc/passwd", true},    {"\\DOS\\A.TXT", true},
      {"C:A.TXT", true},       {"c:\\A.TXT", true},      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(path_leaves(c.path), c.leaves) << c.path;
}

TEST(AdapterPieces, TheSettingsFileOverridesDefaultsAndIgnoresWhatItCannotUse) {
  AdapterSettings saved = adapter_settings;
  TempDir dir;
  write_file(dir.at("adapters.ini"),
             "# comment\r\n; another\r\n\r\nmax_members = 12\r\n  max_bytes=3456  \ntime_limit = soon\n"
             "zip = relative/zip\nunzip = /opt/unzip\ncolour = blue\nno equals sign\nmax_members = -4\n");
  adapter_settings = AdapterSettings();
  load_adapter_settings(dir.at("adapters.ini"));
  EXPECT_EQ(adapter_settings.max_members, 12);
  EXPECT_EQ(adapter_settings.max_bytes, 3456);
  EXPECT_EQ(adapter_settings.time_limit, AdapterSettings().time_limit);
  EXPECT_EQ(adapter_settings.zip, "/usr/bin/zip");
  EXPECT_EQ(adapter_settings.unzip, "/opt/unzip");
  adapter_settings = AdapterSettings();
  load_adapter_settings(dir.at("missing.ini"));
  EXPECT_EQ(adapter_settings.max_members, AdapterSettings().max_members);
  adapter_settings = saved;
}

TEST(AdapterPrograms, AHungToolIsKilledAtTheTimeLimitOfTheSettingsFile) {
  TempDir dir;
  AdapterCopy tools("time_limit = 1\nunzip = " + std::string(HANG_TOOL_PATH) + "\n");
  write_file(dir.at("GAME.ZIP"), zip_bytes_for_unzip({{"A.TXT", "a"}}));
  write_file(dir.at("WORK/.keep"), "");
  ProgramRun run = run_program(tools.path("pkunzip.exe"), {"-o", dir.at("GAME.ZIP"), dir.at("WORK")});
  EXPECT_EQ(run.code, CHECK_NOT_MADE);
  EXPECT_NE(run.err.find("ran longer than the time limit"), std::string::npos) << run.err;
  EXPECT_EQ(tree_of(dir.at("WORK")), std::vector<std::string>{".keep"});
}

// Whatever signal stops an adapter while its tool runs, and whatever the DOS program's own
// code for a Ctrl-Break, the check was not made: code 120, the tool gone, nothing unpacked.
TEST(AdapterPrograms, AnInterruptedAdapterStopsItsToolAndCleansUp) {
  struct Case {
    const char* adapter;
    const char* tool_key;
    const char* command;
    std::string archive;
  };
  const Case cases[] = {
      {"pkunzip.exe", "unzip", "-o", zip_bytes_for_unzip({{"A.TXT", "a"}})},
      {"arj.exe", "arj", "e", arj_bytes({{"A.TXT", "a"}})},
  };
  for (const Case& each : cases) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
      SCOPED_TRACE(std::string(each.adapter) + " stopped by " + strsignal(sig));
      TempDir dir;
      AdapterCopy tools(std::string(each.tool_key) + " = " + HANG_TOOL_PATH + "\n");
      write_file(dir.at("UPLOAD.DAT"), each.archive);
      write_file(dir.at("WORK/.keep"), "");
      setenv("HANG_TOOL_PID_FILE", dir.at("tool.pid").c_str(), 1);
      std::string program = tools.path(each.adapter);
      std::vector<std::string> words = {program, each.command};
      if (std::string(each.adapter) == "arj.exe") words.push_back("-y");
      words.insert(words.end(), {dir.at("UPLOAD.DAT"), dir.at("WORK")});
      std::vector<char*> argv = argv_of(words);
      pid_t pid = 0;
      ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ), 0);
      unsetenv("HANG_TOOL_PID_FILE");
      // Wait (at most ten seconds) until the tool runs.
      for (int i = 0; i < 1000 && read_file(dir.at("tool.pid")).empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      pid_t tool = static_cast<pid_t>(std::atoi(read_file(dir.at("tool.pid")).c_str()));
      ASSERT_GT(tool, 0);
      kill(pid, sig);
      int status = 0;
      waitpid(pid, &status, 0);
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), CHECK_NOT_MADE);
      EXPECT_NE(kill(tool, 0), 0) << "the tool was left running";
      EXPECT_EQ(tree_of(dir.at("WORK")), std::vector<std::string>{".keep"});
      EXPECT_EQ(read_file(dir.at("UPLOAD.DAT")), each.archive);
    }
  }
}

// A tool that is itself stopped by a signal from outside has not judged the archive, nor
// failed to pack it: the check or the packing was not made.
TEST(AdapterPrograms, AToolEndedByAStopSignalLeavesTheWorkNotMade) {
  struct Case {
    const char* adapter;
    const char* tool;
    const char* command;
  };
  const Case cases[] = {{"pkunzip.exe", "unzip", "-t"}, {"pkzip.exe", "zip", "-ex"}};
  for (const Case& each : cases) {
    for (const char* ending : {"INT", "TERM"}) {
      SCOPED_TRACE(std::string(each.adapter) + " " + ending);
      TempDir dir;
      install_fake_tool(dir.at("tools"), each.tool);
      use_fake_tool_record(dir.path());  // shut in, the stand-in reads its script but writes no record
      script_fake_tool(dir.path(), each.tool, {ending});
      AdapterCopy tools(std::string(each.tool) + " = " + dir.at(std::string("tools/") + each.tool) + "\n");
      write_file(dir.at("GAME.ZIP"), zip_bytes_for_unzip({{"A.TXT", "a"}}));
      write_file(dir.at("A.TXT"), "a");
      std::vector<std::string> args = {each.command, dir.at("GAME.ZIP")};
      if (std::string(each.tool) == "zip") args = {each.command, dir.at("NEW.ZIP"), dir.at("A.TXT")};
      ProgramRun run = run_program(tools.path(each.adapter), args);
      EXPECT_EQ(run.code, CHECK_NOT_MADE) << run.err;
      EXPECT_NE(run.err.find("ended by signal"), std::string::npos) << run.err;
      EXPECT_FALSE(host_exists(dir.at("NEW.ZIP")));
    }
  }
}
