// The table of archive kinds and the tables keyed by it: every kind velmoro handles has its
// row in each table that should hold one, so a kind added to one table alone fails here.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "common/archive_kinds.hpp"
#include "common/config.hpp"
#include "platform/ascii_case.hpp"
#include "velmoro/archive/archive_kind.hpp"
#include "velmoro/archive/archiver_commands.hpp"
#include "velmoro/archive/packer_commands.hpp"
#include "velmoro/driver/config_load.hpp"
#include "velmoro/report/archiver_messages.hpp"
#include "velmoro/state/run_state.hpp"

namespace {

bool has_command(std::span<const ArchiverCommand> commands, int16_t kind) {
  for (const ArchiverCommand& command : commands) {
    if (command.kind == kind) return true;
  }
  return false;
}

// A failing exit status that every archiver family words: 1.
constexpr int FAILED_STATUS = 1;

void expect_test_and_unpack_tables(const ArchiveKindRow& row) {
  EXPECT_NE(row.tester.name, nullptr) << "the tester's name";
  EXPECT_TRUE(has_command(integrity_test_commands(), row.kind)) << "the test commands";
  EXPECT_TRUE(has_command(extraction_commands(), row.kind)) << "the extract commands";
  run_state = RunState{};
  run_state.archive_kind = row.kind;
  EXPECT_NE(archive_test_messages(0), "") << "the test messages, success";
  EXPECT_NE(archive_test_messages(FAILED_STATUS), "") << "the test messages, failure";
}

void expect_tester_tables(const ArchiveKindRow& row) {
  EXPECT_NE(row.required_tool, nullptr) << "the tool that must be present";
  expect_test_and_unpack_tables(row);
}

// velcheck's own kind: tested and unpacked like the others, by an adapter that no line of
// velmoro.cfg names, found beside PKUNZIP; velmoro's identification never picks it.
void expect_velcheck_only_row(const ArchiveKindRow& row) {
  EXPECT_EQ(row.required_tool, nullptr);
  EXPECT_EQ(row.conversion_letter, 0);
  EXPECT_EQ(row.packer.directory, nullptr);
  EXPECT_EQ(find_packer(row.kind), nullptr) << "the packer commands";
  ASSERT_NE(row.extension, nullptr) << "the extension velcheck names the upload with";
  ASSERT_NE(row.tester.directory, nullptr);
  expect_test_and_unpack_tables(row);
  Config read;
  parse_config_text(format_config_text(Config{}), READ_FOR_VELMORO, read);
  EXPECT_EQ(read.*row.tester.directory, "") << "no line of velmoro.cfg";
  config = Config{};
  config.pkunzip_path = "C:\\UTIL\\";
  build_tool_paths();
  EXPECT_EQ(config.*row.tester.directory, "C:\\UTIL\\" + lower_ascii(row.tester.name)) << "beside PKUNZIP";
  std::string path = std::string("c:\\up\\game") + row.extension;
  run_state = RunState{};
  identify_archive_kind(path);
  EXPECT_EQ(run_state.archive_kind, KIND_UNKNOWN) << "velmoro takes no such upload";
  identify_velcheck_kinds_too(true);
  identify_archive_kind(path);
  EXPECT_EQ(run_state.archive_kind, row.kind) << "velcheck does";
  path = std::string("c:\\up") + row.extension + "\\game";
  identify_archive_kind(path);
  EXPECT_EQ(run_state.archive_kind, KIND_UNKNOWN) << "the name's end tells, not a directory";
  identify_velcheck_kinds_too(false);
}

void expect_packer_tables(const ArchiveKindRow& row) {
  EXPECT_NE(row.packer.name, nullptr) << "the packer's name";
  EXPECT_NE(row.conversion_letter, 0) << "a conversion letter";
  ASSERT_NE(row.target_extension, nullptr) << "the target extension";
  EXPECT_EQ(lower_ascii(row.target_extension), row.extension) << "the target extension";
  const PackerCommand* packer = find_packer(row.kind);
  ASSERT_NE(packer, nullptr) << "the packer commands";
  EXPECT_STREQ(packer->extension, row.target_extension) << "the packer commands";
  EXPECT_EQ(packer->program, row.packer.directory) << "the packer commands";
  EXPECT_EQ(find_conversion_target(row.conversion_letter), &row) << "the conversion letters";
  run_state = RunState{};
  run_state.conversion_target = row.kind;
  EXPECT_NE(conversion_messages(0), "") << "the conversion messages, success";
  EXPECT_NE(conversion_messages(FAILED_STATUS), "") << "the conversion messages, failure";
}

// Each program of the kind gets its file name appended to its directory.
void expect_tool_path(const DosProgram& program) {
  if (program.directory == nullptr) return;
  config = Config{};
  config.*program.directory = "C:\\UTIL\\";
  build_tool_paths();
  EXPECT_EQ(config.*program.directory, "C:\\UTIL\\" + lower_ascii(program.name))
      << "the tool names, " << program.name;
}

}  // namespace

TEST(ArchiveKinds, EveryKindHasItsRowInEachTable) {
  std::set<int16_t> kinds;
  for (const ArchiveKindRow& row : archive_kinds()) {
    SCOPED_TRACE(std::string("kind ") + row.label);
    EXPECT_TRUE(kinds.insert(row.kind).second) << "listed twice";
    EXPECT_EQ(find_archive_kind(row.kind), &row);
    if (row.reach == REACH_VELCHECK_ONLY) {
      expect_velcheck_only_row(row);
      continue;
    }
    EXPECT_NE(row.extension, nullptr) << "the extension";
    if (row.tester.directory != nullptr) {
      expect_tester_tables(row);
    } else {
      EXPECT_TRUE(row.ends_after_test) << "a kind nothing tests must not be unpacked";
      EXPECT_FALSE(has_command(extraction_commands(), row.kind)) << "the extract commands";
    }
    if (row.packer.directory != nullptr) {
      expect_packer_tables(row);
    } else {
      EXPECT_EQ(find_packer(row.kind), nullptr) << "the packer commands";
      EXPECT_EQ(row.conversion_letter, 0) << "a target nothing can write";
    }
    if (row.ends_after_test) {
      EXPECT_EQ(row.conversion_letter, 0) << "a kind never unpacked is never a target";
    }
    expect_tool_path(row.tester);
    expect_tool_path(row.packer);
  }
  for (int16_t no_row : {KIND_UNKNOWN, KIND_NO_FILES}) EXPECT_EQ(find_archive_kind(no_row), nullptr);
  run_state = RunState{};
  config = Config{};
}

TEST(ArchiveKinds, ConversionLettersAreTheSetupChoicesAndEachChoosesOneKind) {
  EXPECT_STREQ(conversion_letter_choices(), "ABCDEFGH");
  std::set<char> letters;
  for (const ArchiveKindRow& row : archive_kinds()) {
    if (row.conversion_letter == 0) continue;
    EXPECT_TRUE(letters.insert(row.conversion_letter).second) << row.label << " shares its letter";
    EXPECT_NE(row.conversion_letter, NO_CONVERSION_LETTER) << row.label;
  }
  // velmoro keeps the letter lower-cased; the upper case is only velsetup's choice.
  EXPECT_EQ(find_conversion_target('C'), nullptr);
  EXPECT_EQ(find_conversion_target(NO_CONVERSION_LETTER), nullptr);
}
