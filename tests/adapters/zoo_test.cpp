// The ZOO adapter on hand-built ZOO archives, read through unar's lsar and unar when the
// unar package is installed. Packing is tested in archive/zoo_packing_test.cpp.
#include <gtest/gtest.h>

#include "common/check_status.hpp"
#include "tests/support/adapters_archives.hpp"
#include "tests/support/adapters_support.hpp"
#include "tests/support/test_support.hpp"

namespace {

const std::string LSAR = "/usr/bin/lsar";
const std::string UNAR = "/usr/bin/unar";

std::vector<TestMember> members() {
  std::string text;
  for (int i = 1; i <= 40; ++i) text += "row " + std::to_string(i) + "\r\n";
  return {{"README.TXT", "read me\r\n"}, {"DOCS/MANUAL.DOC", text}, {"a long name.text", "long\r\n"}};
}

}  // namespace

TEST(ZooAdapter, TestsAndUnpacksIntoTheCurrentDirectoryFlat) {
  SKIP_UNLESS_INSTALLED(LSAR);
  SKIP_UNLESS_INSTALLED(UNAR);
  TempDir dir;
  write_file(dir.at("GAME.ZOO"), zoo_bytes(members()));
  write_file(dir.at("WORK/.keep"), "");
  EXPECT_EQ(run_program(adapter("zoo.exe"), {"-test", dir.at("GAME.ZOO")}).code, 0);
  EXPECT_EQ(run_program(adapter("zoo.exe"), {"-extract", dir.at("GAME.ZOO")}, dir.at("WORK")).code, 0);
  EXPECT_EQ(tree_of(dir.at("WORK")),
            (std::vector<std::string>{".keep", "MANUAL.DOC", "README.TXT", "a long name.text"}));
  EXPECT_EQ(read_file(dir.at("WORK/MANUAL.DOC")), members()[1].data);
}

TEST(ZooAdapter, FailsDamagedTruncatedMissingAndForeignArchivesWithOne) {
  SKIP_UNLESS_INSTALLED(LSAR);
  SKIP_UNLESS_INSTALLED(UNAR);
  TempDir dir;
  std::string good = zoo_bytes(members());
  size_t data_at = good.find("row 20");
  write_file(dir.at("DAMAGED.ZOO"), flipped(good, data_at));
  write_file(dir.at("SHORT.ZOO"), good.substr(0, data_at));
  write_file(dir.at("TEXT.ZOO"), "plain text that is long enough to hold a ZOO header\r\n");
  for (const char* name : {"DAMAGED.ZOO", "SHORT.ZOO", "TEXT.ZOO", "MISSING.ZOO"}) {
    TempDir work;
    EXPECT_EQ(run_program(adapter("zoo.exe"), {"-test", dir.at(name)}).code, 1) << name;
    EXPECT_EQ(run_program(adapter("zoo.exe"), {"-extract", dir.at(name)}, work.path()).code, 1) << name;
    EXPECT_EQ(tree_of(work.path()), std::vector<std::string>{}) << name;
  }
}

TEST(ZooAdapter, ACommandLineZooDoesNotTakeFailsWithOne) {
  TempDir dir;
  write_file(dir.at("GAME.ZOO"), zoo_bytes(members()));
  EXPECT_EQ(run_program(adapter("zoo.exe"), {"-list", dir.at("GAME.ZOO")}).code, 1);
  EXPECT_EQ(run_program(adapter("zoo.exe"), {"-add", dir.at("NEW.ZOO")}).code, 1);
}

TEST(ZooAdapter, WithoutUnarTheArchiveIsNotCheckedAndTheMessageSaysWhy) {
  TempDir dir;
  AdapterCopy tools("unar = " + dir.at("no-unar") + "\nlsar = " + dir.at("no-lsar") + "\n");
  write_file(dir.at("GAME.ZOO"), zoo_bytes(members()));
  ProgramRun run = run_program(tools.path("zoo.exe"), {"-test", dir.at("GAME.ZOO")});
  EXPECT_EQ(run.code, CHECK_NOT_MADE);
  EXPECT_NE(run.err.find("cannot start " + dir.at("no-lsar")), std::string::npos) << run.err;
}

namespace {

// Offsets in a ZOO archive made by zoo_bytes: the first directory entry, and fields of an
// entry from its start.
constexpr size_t FIRST_ENTRY = 42;
constexpr size_t ENTRY_NEXT = 6;
constexpr size_t ENTRY_DELETED = 30;
constexpr size_t ENTRY_SHORT_NAME = 38;
constexpr size_t ENTRY_VARIABLE_SIZE = 51;

uint32_t le32_at(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// Where the chain's entry of that index starts.
size_t entry_at(const std::string& zoo, int index) {
  size_t at = FIRST_ENTRY;
  for (int i = 0; i < index; ++i) at = le32_at(zoo, at + ENTRY_NEXT);
  return at;
}

std::string patched(std::string bytes, size_t at, const std::string& with) { return bytes.replace(at, with.size(), with); }

std::string short_named(const std::string& name) {
  std::string field = name;
  field.resize(13, '\0');
  return patched(zoo_bytes({{"GOOD.TXT", "good\r\n"}, {"EVIL.TXT", "evil\r\n"}}),
                 entry_at(zoo_bytes({{"GOOD.TXT", "good\r\n"}, {"EVIL.TXT", "evil\r\n"}}), 1) + ENTRY_SHORT_NAME, field);
}

// A ZIP whose offsets count from the start of the file it is appended to.
std::string zip_appended_to(const std::string& prefix, const std::vector<TestMember>& members) {
  std::string zip = zip_bytes(members);
  size_t central = zip.find("PK\x01\x02");
  size_t end = zip.find("PK\x05\x06");
  auto shift = [&](size_t at) {
    uint32_t value = le32_at(zip, at) + static_cast<uint32_t>(prefix.size());
    for (int i = 0; i < 4; ++i) zip[at + i] = static_cast<char>(value >> (8 * i));
  };
  shift(central + 42);  // the local header's offset
  shift(end + 16);      // the central directory's offset
  return prefix + zip;
}

// A ZOO that is also a ZIP: a ZIP local header over the ZOO's free text (its first 20 bytes,
// before the ZOO tag), and a ZIP of another member appended.
std::string zoo_and_zip() {
  std::string zoo = zoo_bytes({{"GOOD.TXT", "good\r\n"}});
  std::string zip = zip_bytes({{"ZIPPED.TXT", "zipped\r\n"}});
  return zip_appended_to(zip.substr(0, 20) + zoo.substr(20), {{"ZIPPED.TXT", "zipped\r\n"}});
}

struct HostileZoo {
  const char* what;
  std::string bytes;
};

std::vector<HostileZoo> hostile_zoos() {
  std::string deleted = zoo_bytes({{"GOOD.TXT", "good\r\n"}, {"../../x", "evil\r\n"}});
  std::string oversized = zoo_bytes({{"../../x", "evil\r\n"}});
  return {
      {"a short name ../../x", short_named("../../x")},
      {"a short name /abs", short_named("/abs")},
      {"a short name \\abs", short_named("\\abs")},
      {"a short name with a drive", short_named("C:X.TXT")},
      {"a long name in directory ../..", zoo_bytes({{"../../x", "evil\r\n"}})},
      {"a long name in directory /abs", zoo_bytes({{"/abs/x", "evil\r\n"}})},
      {"a deleted entry ../../x, which unar still unpacks",
       patched(deleted, entry_at(deleted, 1) + ENTRY_DELETED, std::string(1, '\1'))},
      {"a long name in a variable part longer than 1 KiB",
       patched(oversized, FIRST_ENTRY + ENTRY_VARIABLE_SIZE, std::string("\xD0\x07", 2))},
      {"a long name hiding ../ behind a NUL", zoo_bytes({{std::string("X\0/../../Y", 10), "evil\r\n"}})},
      {"a ZIP local header over the text and a ZIP appended", zoo_and_zip()},
  };
}

// Every file below dir with its content.
std::vector<std::string> contents_below(const std::string& dir) {
  std::vector<std::string> listing;
  for (const std::string& entry : tree_of(dir)) {
    listing.push_back(entry);
    if (entry.back() != '/') listing.push_back(read_file(dir + "/" + entry));
  }
  return listing;
}

}  // namespace

// As velmoro runs it: "-test" on the upload, "-extract" inside the work directory, on a
// board whose files lie around the work directory and the upload.
TEST(ZooAdapter, WhatUnarWouldReadOtherwiseThanTheHeadersFailsAsDamagedAndWritesNothing) {
  SKIP_UNLESS_INSTALLED(LSAR);
  SKIP_UNLESS_INSTALLED(UNAR);
  for (const HostileZoo& zoo : hostile_zoos()) {
    SCOPED_TRACE(zoo.what);
    TempDir box;
    write_file(box.at("board/VELMORO.CFG"), "settings\r\n");
    write_file(box.at("board/UPLIST.BBS"), "list\r\n");
    write_file(box.at("board/WORK/.keep"), "");
    write_file(box.at("board/UPLOADS/HOSTILE.ZOO"), zoo.bytes);
    std::vector<std::string> before = contents_below(box.path());
    ProgramRun test = run_program(adapter("zoo.exe"), {"-test", box.at("board/UPLOADS/HOSTILE.ZOO")});
    EXPECT_EQ(test.code, 1) << test.out << test.err;
    ProgramRun extract =
        run_program(adapter("zoo.exe"), {"-extract", box.at("board/UPLOADS/HOSTILE.ZOO")}, box.at("board/WORK"));
    EXPECT_EQ(extract.code, 1) << extract.out << extract.err;
    EXPECT_EQ(contents_below(box.path()), before);
  }
}

TEST(ZooAdapter, TheListingNamesWhatTheToolReadInstead) {
  SKIP_UNLESS_INSTALLED(LSAR);
  TempDir dir;
  write_file(dir.at("BOTH.ZOO"), zoo_and_zip());
  ProgramRun run = run_program(adapter("zoo.exe"), {"-test", dir.at("BOTH.ZOO")});
  EXPECT_NE(run.err.find("the tool reads it as Zip, not Zoo"), std::string::npos) << run.err;
  EXPECT_EQ(run.out.find("ZIPPED"), std::string::npos) << "the tool's test is not heard: " << run.out;
}

// The tool reads these as the headers do, so they pass: a ZIP appended to a ZOO (the ZOO
// is found first), a deleted entry, a name that fills its 12 characters, and a long name
// and directory that end in the NUL zoo writes.
TEST(ZooAdapter, ArchivesTheToolReadsAsTheHeadersDoStillPass) {
  SKIP_UNLESS_INSTALLED(LSAR);
  SKIP_UNLESS_INSTALLED(UNAR);
  std::string deleted = zoo_bytes({{"GOOD.TXT", "good\r\n"}, {"OLD.TXT", "old\r\n"}});
  std::string nul_ended = zoo_bytes({{std::string("DIR\0/LONG NAME.TEXT\0", 20), "long\r\n"}});
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> unpacked;
  } cases[] = {
      {"a ZIP appended", zoo_bytes({{"GOOD.TXT", "good\r\n"}}) + zip_bytes({{"ZIPPED.TXT", "zipped\r\n"}}),
       {".keep", "GOOD.TXT"}},
      {"a deleted entry", patched(deleted, entry_at(deleted, 1) + ENTRY_DELETED, std::string(1, '\1')),
       {".keep", "GOOD.TXT", "OLD.TXT"}},
      {"a 12-character name", short_named("ABCDEFGH.TXT"), {".keep", "ABCDEFGH.TXT", "GOOD.TXT"}},
      {"names ending in NUL", nul_ended, {".keep", "LONG NAME.TEXT"}},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(item.what);
    TempDir dir;
    write_file(dir.at("GAME.ZOO"), item.bytes);
    write_file(dir.at("WORK/.keep"), "");
    ProgramRun test = run_program(adapter("zoo.exe"), {"-test", dir.at("GAME.ZOO")});
    EXPECT_EQ(test.code, 0) << test.err;
    ProgramRun extract = run_program(adapter("zoo.exe"), {"-extract", dir.at("GAME.ZOO")}, dir.at("WORK"));
    EXPECT_EQ(extract.code, 0) << extract.err;
    EXPECT_EQ(tree_of(dir.at("WORK")), item.unpacked);
  }
}
