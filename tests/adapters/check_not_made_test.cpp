// A test or unpacking that could not be made on this host (the Debian tool missing, hung
// or crashed) ends with CHECK_NOT_MADE, never with the code of a damaged archive; an archive
// that is damaged keeps the damaged code, with the tool there or not.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "common/check_status.hpp"
#include "tests/support/adapters_archives.hpp"
#include "tests/support/adapters_support.hpp"
#include "tests/support/test_support.hpp"

namespace {

const std::string MEMBER_TEXT = "The member's text, long enough to be stored as it is: 0123456789abcdef";

struct ReaderCase {
  const char* program;
  const char* archive;             // its name: arj adds ".arj" to a name without an extension
  std::vector<const char*> tools;  // the settings keys of the Debian tools it runs
  std::string (*bytes)(const std::vector<TestMember>&);
  std::vector<std::string> test_words;     // before the archive
  std::vector<std::string> extract_words;  // before the archive; the target follows it
  bool target_is_current_dir;              // ZOO unpacks into its working directory
  int damaged_code;
};

// LHA tests archives of plain files on its own reading and leaves one with a link to
// lhasa, for tests of the tool's faults.
std::string lzh_for_lhasa(const std::vector<TestMember>& members) {
  std::vector<TestMember> with_link = members;
  with_link.push_back({"TOOL.LNK", members.front().name, true});
  return lzh_bytes(with_link, 2);
}
std::string zip_plain(const std::vector<TestMember>& members) { return zip_bytes_for_unzip(members); }

const ReaderCase READERS[] = {
    {"pkunzip.exe", "GAME.ZIP", {"unzip"}, zip_plain, {"-t"}, {"-o"}, false, 3},
    {"arj.exe", "GAME.ARJ", {"arj"}, arj_bytes, {"t"}, {"e", "-y"}, false, 3},
    {"lha.exe", "GAME.LZH", {"lhasa"}, lzh_for_lhasa, {"t", "-m", "/n2"}, {"e", "/n2"}, false, 1},
    {"pak.exe", "GAME.PAK", {"nomarch"}, arc_bytes, {"T"}, {"E", "/WA"}, false, 1},
    {"pkunpak.exe", "GAME.ARC", {"nomarch"}, arc_bytes, {"-t"}, {}, false, 1},
    {"zoo.exe", "GAME.ZOO", {"lsar", "unar"}, zoo_bytes, {"-test"}, {"-extract"}, true, 1},
};

// The adapter's settings with every tool it runs pointed at path.
std::string tools_at(const ReaderCase& reader, const std::string& path, const std::string& more = "") {
  std::string text = more;
  for (const char* key : reader.tools) text += std::string(key) + " = " + path + "\n";
  return text;
}

ProgramRun run_test(const std::string& program, const ReaderCase& reader, const std::string& archive) {
  return run_adapter_test(program, reader.test_words, archive);
}

ProgramRun run_extract(const std::string& program, const ReaderCase& reader, const std::string& archive,
                       const std::string& target) {
  return run_adapter_extract(program, reader.extract_words, archive, target, reader.target_is_current_dir);
}

// The archive with its member's stored text changed: only the tool's CRC check finds it.
std::string damaged_data(const ReaderCase& reader) {
  std::string bytes = reader.bytes({{"A.TXT", MEMBER_TEXT}});
  size_t at = bytes.find(MEMBER_TEXT);
  return at == std::string::npos ? std::string() : flipped(bytes, at + 10);
}

}  // namespace

// A tool that is missing or crashes says nothing about the archive; an archive the adapter
// itself reads as truncated is damaged whatever the tool.
TEST(CheckNotMade, AMissingOrCrashingToolIsNoVerdictOnTheArchive) {
  TempDir dir;
  std::string crash = dir.at("crash.sh");
  write_file(crash, "#!/bin/sh\nkill -SEGV $$\n");
  chmod(crash.c_str(), 0755);
  struct Fault {
    std::string tool;
    const char* message;
  } faults[] = {{dir.at("no-such-tool"), "cannot start"}, {crash, "ended by signal 11"}};
  for (const Fault& fault : faults) {
    for (const ReaderCase& reader : READERS) {
      AdapterCopy tools(tools_at(reader, fault.tool));
      std::string program = tools.path(reader.program);
      std::string archive = dir.at(reader.archive);
      write_file(archive, reader.bytes({{"A.TXT", MEMBER_TEXT}}));
      TempDir work;
      ProgramRun tested = run_test(program, reader, archive);
      EXPECT_EQ(tested.code, CHECK_NOT_MADE) << reader.program << " " << fault.message << ": " << tested.err;
      EXPECT_NE(tested.err.find(fault.message), std::string::npos) << reader.program << ": " << tested.err;
      EXPECT_NE(tested.err.find("could not be checked on this system"), std::string::npos) << tested.err;
      ProgramRun unpacked = run_extract(program, reader, archive, work.path());
      EXPECT_EQ(unpacked.code, CHECK_NOT_MADE) << reader.program << " " << fault.message << ": " << unpacked.err;
      EXPECT_EQ(tree_of(work.path()), std::vector<std::string>{}) << reader.program;

      std::string whole = reader.bytes({{"A.TXT", MEMBER_TEXT}});
      write_file(archive, whole.substr(0, whole.size() / 2));
      EXPECT_EQ(run_test(program, reader, archive).code, reader.damaged_code) << reader.program << " truncated";
    }
  }
}

TEST(CheckNotMade, AHungToolIsNoVerdictOnTheArchive) {
  TempDir dir;
  for (const ReaderCase& reader : READERS) {
    AdapterCopy tools(tools_at(reader, HANG_TOOL_PATH, "time_limit = 1\n"));
    write_file(dir.at(reader.archive), reader.bytes({{"A.TXT", MEMBER_TEXT}}));
    ProgramRun run = run_test(tools.path(reader.program), reader, dir.at(reader.archive));
    EXPECT_EQ(run.code, CHECK_NOT_MADE) << reader.program << ": " << run.err;
    EXPECT_NE(run.err.find("ran longer than the time limit"), std::string::npos) << run.err;
  }
}

// The real tools still find damage only they can see, and the adapters say so as before.
TEST(CheckNotMade, ADamagedArchiveKeepsTheDamagedCode) {
  for (const char* tool : {"/usr/bin/unzip", "/usr/bin/arj", "/usr/bin/lhasa", "/usr/bin/nomarch", "/usr/bin/lsar",
                           "/usr/bin/unar"}) {
    SKIP_UNLESS_INSTALLED(tool);
  }
  TempDir dir;
  for (const ReaderCase& reader : READERS) {
    std::string damaged = damaged_data(reader);
    ASSERT_FALSE(damaged.empty()) << reader.program << ": the member's text is not stored as it is";
    std::string archive = dir.at(reader.archive);
    write_file(archive, damaged);
    TempDir work;
    ProgramRun tested = run_test(adapter(reader.program), reader, archive);
    EXPECT_EQ(tested.code, reader.damaged_code) << reader.program << ": " << tested.err;
    EXPECT_EQ(run_extract(adapter(reader.program), reader, archive, work.path()).code, reader.damaged_code)
        << reader.program;
    EXPECT_EQ(tree_of(work.path()), std::vector<std::string>{}) << reader.program;
  }
}

// The tool tests while the adapter reads the headers. Its output reaches ours when its
// verdict counts; when the headers fail it is stopped at once, unheard, even a tool that
// would hang.
TEST(CheckNotMade, AToolTestingWhileTheHeadersFailIsStoppedAndUnheard) {
  TempDir dir;
  std::string talker = dir.at("talker.sh");
  // It lists as lsar does (ZOO's listing must match the headers before its test counts).
  write_file(talker, "#!/bin/sh\n[ \"$1\" = -ja ] && exec /usr/bin/lsar \"$@\"\necho TOOL OUT\necho TOOL ERR >&2\n");
  chmod(talker.c_str(), 0755);
  for (const ReaderCase& reader : READERS) {
    if (reader.program == std::string("lha.exe")) continue;  // tests by unpacking
    std::string archive = dir.at(reader.archive);
    std::string whole = reader.bytes({{"A.TXT", MEMBER_TEXT}});
    AdapterCopy talking(tools_at(reader, talker));
    write_file(archive, whole);
    ProgramRun sound = run_test(talking.path(reader.program), reader, archive);
    EXPECT_EQ(sound.code, 0) << reader.program << ": " << sound.err;
    EXPECT_NE(sound.out.find("TOOL OUT"), std::string::npos) << reader.program;
    EXPECT_NE(sound.err.find("TOOL ERR"), std::string::npos) << reader.program;
    write_file(archive, whole.substr(0, whole.size() / 2));
    ProgramRun truncated = run_test(talking.path(reader.program), reader, archive);
    EXPECT_EQ(truncated.code, reader.damaged_code) << reader.program;
    EXPECT_EQ((truncated.out + truncated.err).find("TOOL"), std::string::npos) << reader.program;
    AdapterCopy hanging(tools_at(reader, HANG_TOOL_PATH, "time_limit = 30\n"));
    EXPECT_EQ(run_test(hanging.path(reader.program), reader, archive).code, reader.damaged_code) << reader.program;
  }
}
