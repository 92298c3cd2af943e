// velcheck's answers: the JSON object of --json, its strings from hostile bytes, and a
// command line whose outside words are never switches.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/support/adapters_archives.hpp"
#include "tests/support/adapters_support.hpp"
#include "tests/support/clamav_support.hpp"
#include "tests/support/test_support.hpp"
#include "tests/support/velcheck_board.hpp"
#include "velcheck/arguments.hpp"
#include "velcheck/json_text.hpp"
#include "velcheck/upload_description.hpp"

namespace fs = std::filesystem;

TEST(VelcheckJson, EveryByteBecomesValidJson) {
  struct Case {
    std::string text, json;
  } cases[] = {
      {"GAME.ZIP", "\"GAME.ZIP\""},
      {"a \"b\" \\c", "\"a \\\"b\\\" \\\\c\""},
      {"line\nend\r\t\x1b[2J\x7f", "\"line\\u000Aend\\u000D\\u0009\\u001B[2J\\u007F\""},
      {std::string("nul\0here", 8), "\"nul\\u0000here\""},
      {"J\xC3\x96RG \xE2\x82\xAC \xF0\x9F\x98\x80", "\"J\xC3\x96RG \xE2\x82\xAC \xF0\x9F\x98\x80\""},
      {"cp437 \x94 byte", "\"cp437 \xEF\xBF\xBD byte\""},
      {"overlong \xC0\x80", "\"overlong \xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"surrogate \xED\xA0\x80", "\"surrogate \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"cut \xE2\x82", "\"cut \xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"too high \xF4\x90\x80\x80", "\"too high \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
  };
  for (const Case& c : cases) EXPECT_EQ(json_string(c.text), c.json) << c.text;
}

TEST(VelcheckArguments, SwitchesComeFirstAndOutsideWordsAreNeverSwitches) {
  struct Case {
    std::vector<const char*> words;
    bool ok;
    std::string file, caller;
    bool json, mail, log;
  } cases[] = {
      {{"GAME.ZIP"}, true, "GAME.ZIP", "", false, true, true},
      {{"--json", "--no-mail", "--no-log", "GAME.ZIP", "JOHN_DOE"}, true, "GAME.ZIP", "JOHN_DOE", true, false, false},
      {{"--", "--json"}, true, "--json", "", false, true, true},
      {{"--json", "--", "-x", "--no-log"}, true, "-x", "--no-log", true, true, true},
      {{"GAME.ZIP", "--json"}, true, "GAME.ZIP", "--json", false, true, true},
      {{"-x", "GAME.ZIP"}, false, "", "", false, true, true},
      {{"--"}, false, "", "", false, true, true},
      {{"A", "B", "C"}, false, "", "", false, true, true},
  };
  for (const Case& c : cases) {
    std::vector<char*> argv = {const_cast<char*>("velcheck")};
    for (const char* word : c.words) argv.push_back(const_cast<char*>(word));
    VelcheckArguments arguments;
    std::string problem;
    EXPECT_EQ(parse_arguments(static_cast<int>(argv.size()), argv.data(), arguments, problem), c.ok) << problem;
    if (!c.ok) continue;
    EXPECT_EQ(arguments.request.file, c.file);
    EXPECT_EQ(arguments.request.caller, c.caller);
    EXPECT_EQ(arguments.json, c.json);
    EXPECT_EQ(arguments.request.mail, c.mail);
    EXPECT_EQ(arguments.request.log, c.log);
  }
}

namespace {

class VelcheckAnswers : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"/usr/bin/zip", "/usr/bin/unzip", CLAMSCAN_PATH}) SKIP_UNLESS_INSTALLED(tool);
    tools_ = set_up_velcheck_board(dir_, "A");
  }
  ProgramRun velcheck(const std::vector<std::string>& args) { return run_velcheck(dir_, args); }

  TempDir dir_;
  std::unique_ptr<AdapterCopy> tools_;
};

}  // namespace

TEST_F(VelcheckAnswers, TheJsonObjectSaysWhatBecameOfTheUploadAndWhy) {
  write_file(dir_.at("UP/good one.zip"), velcheck_sound_zip());
  write_file(dir_.at("UP/FREEGAME.ZIP"), zip_bytes({{"EICAR.COM", eicar_bytes()}}));
  struct Case {
    std::string name;
    int code;
    std::string json;
  } cases[] = {
      {"good one.zip", 0,
       "{\"verdict\":\"passed\",\"code\":0,\"final\":\"OK\",\"path\":\"" + dir_.at("UP/good one.zip") +
           "\",\"original_name\":\"good one.zip\",\"kind\":\"ZIP\",\"stages\":{\"integrity\":\"OK\",\"virus\":\"OK\","
           "\"conversion\":\"SKIPPED\"},\"reasons\":[],\"description\":\"\",\"members\":2,\"converted\":false}\n"},
      {"FREEGAME.ZIP", 1,
       "{\"verdict\":\"failed\",\"code\":1,\"final\":\"DELETED\",\"path\":null,\"original_name\":\"FREEGAME.ZIP\","
       "\"kind\":\"ZIP\",\"stages\":{\"integrity\":\"OK\",\"virus\":\"FAIL\",\"conversion\":\"SKIPPED\"},"
       "\"reasons\":[\"SCAN: virus found: EICAR.COM: Eicar-Test.UNOFFICIAL FOUND\","
       "\"FREEGAME.ZIP failed Virus test and was deleted\"],\"description\":\"\",\"members\":1,"
       "\"converted\":false}\n"},
  };
  for (const Case& c : cases) {
    ProgramRun run = velcheck({"--json", dir_.at("UP/" + c.name), "JOHN_DOE"});
    EXPECT_EQ(run.code, c.code) << run.err;
    EXPECT_EQ(run.out, c.json);
  }
  EXPECT_EQ(list_dir(dir_.at("UP")), std::vector<std::string>{"good one.zip"});
}

// A forged verdict line already in velmoro.log, a caller name that would drive a terminal,
// and a file named like a switch: the answer is the run's own, and nothing raw reaches
// standard error or standard output.
TEST_F(VelcheckAnswers, AForgedLogLineAndAHostileCallerChangeNothing) {
  std::string broken = flipped(velcheck_sound_zip(), 60);
  write_file(dir_.at("board/velmoro.log"),
             "Log opened at 12:00 on 5-1-2024.  X uploaded the file --JSON\r\n"
             "   Integrity-OK       Virus test-OK       Conversion-OK       Final-OK\r\n");
  write_file(dir_.at("UP/--json"), broken);
  ProgramRun run = velcheck({"--no-mail", "--", dir_.at("UP/--json"), "EVIL\x1b]0;pwned\x07\n   Final-OK"});
  EXPECT_EQ(run.code, 1) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("velcheck: --json failed Integrity and was deleted\n"), std::string::npos) << run.err;
  for (char c : run.err) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << run.err;
  EXPECT_EQ(list_dir(dir_.at("UP")), std::vector<std::string>{});
  std::string log = read_file(dir_.at("board/velmoro.log"));
  EXPECT_NE(log.find("EVIL^[]0;pwned^G^J   Final-OK uploaded the file JSON.ZIP\r\n"
                     "   Integrity-FAIL     Virus test-SKIPPED  Conversion-SKIPPED  Final-DELETED\r\n"),
            std::string::npos)
      << log;

  // --no-log leaves velmoro.log as it was.
  write_file(dir_.at("UP/GOOD.ZIP"), velcheck_sound_zip());
  run = velcheck({"--no-log", dir_.at("UP/GOOD.ZIP")});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(read_file(dir_.at("board/velmoro.log")), log);
}

TEST(VelcheckDescription, ColourCodesAndControlsGoAndCp437BecomesUtf8) {
  struct Case {
    std::string raw, clean;
  } cases[] = {
      {"\x1b[1;33mSUPER GAME\x1b[0m v1.0\r\n", "SUPER GAME v1.0\n"},
      {"@X1FBlue@X07 and |14yellow|07\r\n", "Blue and yellow\n"},
      {"\\yeReport\\no colours\r\n", "Report colours\n"},
      {"caf\x82 \xB3 box\r\n", "caf\xC3\xA9 \xE2\x94\x82 box\n"},
      {"bell\x07 and\ttab\r\n\r\n\r\n", "bell and tab\n"},
      {"kept\r\n\x1a after the end mark", "kept\n"},
      {"lone \x1b escape", "lone escape\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(clean_description(c.raw), c.clean) << c.raw;
  std::string many;
  for (int i = 1; i <= 25; ++i) many += "line " + std::to_string(i) + "\r\n";
  std::string kept = clean_description(many);
  EXPECT_EQ(std::count(kept.begin(), kept.end(), '\n'), 20);
  EXPECT_EQ(kept.substr(kept.size() - 8), "line 20\n");
}

TEST_F(VelcheckAnswers, TheDescriptionComesFromFileIdDizOrDescSdi) {
  struct Case {
    std::vector<TestMember> members;
    std::string description;
  } cases[] = {
      {{{"file_id.diz", "\x1b[32mA GAME\x1b[0m\r\nby \x8Ele\r\n"}, {"GAME.EXE", "MZ"}}, "A GAME\nby \xC3\x84le\n"},
      {{{"DESC.SDI", "From the SDI\r\n"}, {"GAME.EXE", "MZ"}}, "From the SDI\n"},
      {{{"README.TXT", "no description here\r\n"}, {"GAME.EXE", "MZ"}}, ""},
  };
  for (const Case& c : cases) {
    write_file(dir_.at("UP/GAME.ZIP"), zip_bytes(c.members));
    ProgramRun run = velcheck({"--json", dir_.at("UP/GAME.ZIP")});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.out.find("\"description\":" + json_string(c.description) + ",\"members\":2,"), std::string::npos)
        << run.out;
  }
}
