// Which adapters.ini an adapter reads: the board's (through VELMORO_BOARD_DIR or the
// current directory), the system's, then the one beside the programs; the first found.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include "adapters/common/settings.hpp"
#include "tests/support/adapters_support.hpp"
#include "tests/support/test_support.hpp"

using namespace adapters;

namespace {

// Sets VELMORO_BOARD_DIR for the programs run while it lives; "" leaves it unset.
class BoardDirVariable {
 public:
  explicit BoardDirVariable(const std::string& value) {
    if (value.empty()) {
      unsetenv("VELMORO_BOARD_DIR");
    } else {
      setenv("VELMORO_BOARD_DIR", value.c_str(), 1);
    }
  }
  ~BoardDirVariable() { unsetenv("VELMORO_BOARD_DIR"); }
};

// An unknown key is reported by name, which tells which file was read.
std::string file_read_by(const std::string& program, const std::string& cwd) {
  ProgramRun run = run_program(program, {"-list", "X.ZOO"}, cwd);
  for (const char* marker : {"board_file", "program_file"}) {
    if (run.err.find(std::string("unknown key ignored: ") + marker) != std::string::npos) return marker;
  }
  return "none: " + run.err;
}

}  // namespace

TEST(AdapterSettingsPlaces, TheBoardFileComesFirstThenTheSystemsThenTheProgramsOwn) {
  EXPECT_EQ(adapter_settings_places("/srv/bbs", "/usr/lib/velmoro/tools/adapters.ini"),
            (std::vector<std::string>{"/srv/bbs/adapters.ini", "/etc/velmoro/adapters.ini",
                                      "/usr/lib/velmoro/tools/adapters.ini"}));
  EXPECT_EQ(adapter_settings_places("/", "/x/adapters.ini").front(), "/adapters.ini");
}

TEST(AdapterSettingsPlaces, ZooInsideTheWorkDirectoryReadsTheBoardsFile) {
  if (access(SYSTEM_SETTINGS_PATH, F_OK) == 0) GTEST_SKIP() << SYSTEM_SETTINGS_PATH << " exists here";
  AdapterCopy tools("program_file = 1\n");
  TempDir board, bare_board, work;
  write_file(board.at("adapters.ini"), "board_file = 1\n");
  write_file(board.at("WORK/.keep"), "");
  struct Case {
    const char* what;
    std::string cwd;
    std::string variable;
    std::string expected;
  };
  const Case cases[] = {
      {"run in the board's directory", board.path(), "", "board_file"},
      {"in the board's work directory, as velmoro runs ZOO", board.at("WORK"), board.path(), "board_file"},
      {"in a work directory elsewhere", work.path(), board.path(), "board_file"},
      {"the variable wins over the current directory's file", bare_board.path(), board.path(), "board_file"},
      {"a relative variable is not trusted", board.path(), "elsewhere", "board_file"},
      {"no board file: the program's own", bare_board.path(), "", "program_file"},
      {"a board without a file: the program's own", work.path(), bare_board.path(), "program_file"},
  };
  for (const Case& c : cases) {
    BoardDirVariable variable(c.variable);
    EXPECT_EQ(file_read_by(tools.path("zoo.exe"), c.cwd), c.expected) << c.what;
  }
}

TEST(AdapterSettingsPlaces, ADirectoryNamedLikeTheFileIsPassedOver) {
  if (access(SYSTEM_SETTINGS_PATH, F_OK) == 0) GTEST_SKIP() << SYSTEM_SETTINGS_PATH << " exists here";
  AdapterCopy tools("program_file = 1\n");
  TempDir board;
  write_file(board.at("adapters.ini/inside"), "");
  EXPECT_EQ(file_read_by(tools.path("pkunzip.exe"), board.path()), "program_file");
}
