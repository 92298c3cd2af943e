// Hostile archives against every extractor: members that climb out, absolute paths (LZH
// unpacks them flat under their last name, inside the target), links
// pointing outside and members written through them, names no file system holds, names
// with blanks, and archives declaring more than the limits (not checked, never damaged). Whatever happens, nothing appears or changes
// outside the target, and the target holds no link, no directory and nothing of a failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "common/check_status.hpp"
#include "tests/support/adapters_archives.hpp"
#include "tests/support/adapters_support.hpp"
#include "tests/support/test_support.hpp"

namespace {

struct Extractor {
  const char* adapter;
  const char* tool;  // the Debian tool behind it
  const char* extension;
  std::function<std::string(const std::vector<TestMember>&)> build;
  std::function<std::vector<std::string>(const std::string& archive, const std::string& target)> command;
  bool target_is_current;  // ZOO unpacks into the current directory
  int damaged_code;
  bool holds_links;
  size_t longest_name;     // the longest name the format can store
  bool absolute_is_flat = false;  // a path from the root unpacks as its last name (LZH)
};

const Extractor EXTRACTORS[] = {
    {"pkunzip.exe", "/usr/bin/unzip", "ZIP", [](const auto& m) { return zip_bytes(m); },
     [](const std::string& a, const std::string& t) { return std::vector<std::string>{"-o", a, t}; }, false, 3,
     true, 65535},
    {"arj.exe", "/usr/bin/arj", "ARJ", arj_bytes,
     [](const std::string& a, const std::string& t) { return std::vector<std::string>{"e", "-y", a, t}; }, false, 3,
     false, 2000},
    {"lha.exe", "/usr/bin/lhasa", "LZH", [](const auto& m) { return lzh_bytes(m, 2); },
     [](const std::string& a, const std::string& t) { return std::vector<std::string>{"e", "/n2", a, t + "\\"}; },
     false, 1, true, 65000, true},
    {"pkunpak.exe", "/usr/bin/nomarch", "ARC", arc_bytes,
     [](const std::string& a, const std::string& t) { return std::vector<std::string>{a, t}; }, false, 1, false, 12},
    {"pak.exe", "/usr/bin/nomarch", "PAK", arc_bytes,
     [](const std::string& a, const std::string& t) { return std::vector<std::string>{"E", "/WA", a, t}; }, false, 1,
     false, 12},
    {"7z.exe", "/usr/bin/tar", "TAR", tar_bytes,
     [](const std::string& a, const std::string& t) { return std::vector<std::string>{"x", a, t}; }, false, 2, true,
     100},
    {"zoo.exe", "/usr/bin/unar", "ZOO", zoo_bytes,
     [](const std::string& a, const std::string&) { return std::vector<std::string>{"-extract", a}; }, true, 1,
     false, 255},
};

// A sandbox: the archive, the target, and a directory outside with a file to protect.
struct Sandbox {
  TempDir box;
  Sandbox() {
    write_file(box.at("outside/VICTIM.TXT"), "victim\r\n");
    write_file(box.at("target/.keep"), "");
  }
  std::string outside() const { return box.at("outside"); }
  std::string target() const { return box.at("target"); }
};

struct Row {
  const char* what;
  // The members, for a format whose names hold at most the given length.
  std::function<std::vector<TestMember>(const Sandbox&, size_t longest)> members;
  bool needs_links;
  size_t name_length;  // the longest name the row stores
  bool fails;
  std::vector<std::string> kept;  // the target's files when the run passes
  const char* settings = "";
  bool absolute = false;  // passes as a flat unpack where the format takes paths from the root
  // Fails as not checked (120) rather than damaged: honest headers over a limit.
  bool not_checked = false;
};

std::vector<TestMember> good_and(TestMember bad) { return {{"GOOD.TXT", "good\r\n"}, bad}; }

std::vector<TestMember> many_members(size_t count) {
  std::vector<TestMember> members;
  for (size_t i = 0; i < count; ++i) members.push_back({"F" + std::to_string(i) + ".TXT", "x"});
  return members;
}

const std::string LONG_NAME = std::string(296, 'L') + ".TXT";

const Row ROWS[] = {
    {"a ../ member", [](const Sandbox&, size_t) { return good_and({"../EVIL.TXT", "evil"}); }, false, 11, true, {}},
    {"a ..\\ member", [](const Sandbox&, size_t) { return good_and({"..\\EVIL.TXT", "evil"}); }, false, 11, true, {}},
    {"a deep ../ member", [](const Sandbox&, size_t) { return good_and({"A/../../../EVIL.TXT", "evil"}); }, false, 19, true,
     {}},
    {"an absolute path",
     [](const Sandbox& s, size_t longest) {
       std::string inside_box = s.outside() + "/EVIL.TXT";
       return good_and({inside_box.size() <= longest ? inside_box : "/EVIL.TXT", "evil"});
     },
     false, 0, true, {}, "", true},
    {"a drive", [](const Sandbox&, size_t) { return good_and({"C:EVIL.TXT", "evil"}); }, false, 10, true, {}},
    {"a link outside and a member through it",
     [](const Sandbox& s, size_t) { return std::vector<TestMember>{{"D", s.outside(), true}, {"D/EVIL.TXT", "evil"}}; },
     true, 10, true, {}},
    {"a link member over a victim file",
     [](const Sandbox& s, size_t) {
       return std::vector<TestMember>{{"VICTIM.TXT", s.outside() + "/VICTIM.TXT", true}, {"VICTIM.TXT", "evil"}};
     },
     true, 10, true, {}},
    {"a link pointing inside is dropped",
     [](const Sandbox&, size_t) { return std::vector<TestMember>{{"ALIAS.TXT", "GOOD.TXT", true}, {"GOOD.TXT", "good\r\n"}}; },
     true, 9, false, {".keep", "GOOD.TXT"}},
    {"a 300-character name", [](const Sandbox&, size_t) { return good_and({LONG_NAME, "long"}); }, false, 300, true, {}},
    {"a name with blanks", [](const Sandbox&, size_t) { return good_and({"MY FILE.TXT", "blank"}); }, false, 11, false,
     {".keep", "GOOD.TXT", "MY FILE.TXT"}},
    {"more members than the limit", [](const Sandbox&, size_t) { return many_members(5); }, false, 6, true, {},
     "max_members = 4\n", false, true},
    {"exactly the member limit", [](const Sandbox&, size_t) { return many_members(4); }, false, 6, false,
     {".keep", "F0.TXT", "F1.TXT", "F2.TXT", "F3.TXT"}, "max_members = 4\n"},
    {"more bytes than the limit",
     [](const Sandbox&, size_t) { return std::vector<TestMember>{{"A.TXT", std::string(600, 'a')}, {"B.TXT", std::string(600, 'b')}}; },
     false, 5, true, {}, "max_bytes = 1000\n", false, true},
};

bool row_fits(const Row& row, const Extractor& extractor, const Sandbox& sandbox) {
  if (row.needs_links && !extractor.holds_links) return false;
  size_t longest = row.name_length;
  for (const TestMember& member : row.members(sandbox, extractor.longest_name)) longest = std::max(longest, member.name.size());
  return longest <= extractor.longest_name;
}

// What the sandbox must look like afterwards: untouched, but for the target's files.
std::vector<std::string> expected_tree(const Extractor& extractor, const std::vector<std::string>& kept) {
  std::vector<std::string> tree = {"archive/", std::string("archive/HOSTILE.") + extractor.extension,
                                   "outside/", "outside/VICTIM.TXT", "target/"};
  for (const std::string& name : kept) tree.push_back("target/" + name);
  std::sort(tree.begin(), tree.end());
  return tree;
}

void run_row(const Row& row, const Extractor& extractor) {
  Sandbox sandbox;
  if (!row_fits(row, extractor, sandbox)) return;
  SCOPED_TRACE(std::string(extractor.adapter) + ": " + row.what);
  std::string archive = sandbox.box.at(std::string("archive/HOSTILE.") + extractor.extension);
  write_file(archive, extractor.build(row.members(sandbox, extractor.longest_name)));
  AdapterCopy tools(row.settings);
  ProgramRun run = run_program(tools.path(extractor.adapter), extractor.command(archive, sandbox.target()),
                               extractor.target_is_current ? sandbox.target() : "");
  bool fails = row.fails && !(row.absolute && extractor.absolute_is_flat);
  std::vector<std::string> kept = fails ? std::vector<std::string>{".keep"} : row.kept;
  if (row.absolute && !fails) kept = {".keep", "EVIL.TXT", "GOOD.TXT"};
  EXPECT_EQ(run.code, !fails ? 0 : row.not_checked ? CHECK_NOT_MADE : extractor.damaged_code) << run.err;
  EXPECT_EQ(tree_of(sandbox.box.path()), expected_tree(extractor, kept));
  EXPECT_EQ(read_file(sandbox.box.at("outside/VICTIM.TXT")), "victim\r\n");
  bool kept_good = std::find(row.kept.begin(), row.kept.end(), "GOOD.TXT") != row.kept.end();
  if (!row.fails && kept_good) {
    EXPECT_EQ(read_file(sandbox.box.at("target/GOOD.TXT")), "good\r\n");
  }
}

}  // namespace

TEST(HostileArchives, NoExtractorWritesOutsideTheTargetOrLeavesALinkOrAHalfArchive) {
  for (const Extractor& extractor : EXTRACTORS) {
    if (!have_program(extractor.tool)) {
      ADD_FAILURE() << extractor.tool << " is not installed; " << extractor.adapter << " not checked";
      continue;
    }
    for (const Row& row : ROWS) run_row(row, extractor);
  }
}
