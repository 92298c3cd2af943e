// The virus scanner adapters (SCAN, NETSCAN, NAV) run as programs on a work directory,
// with a signature database and, for the clamd route, a clamd of the test's own: the exit
// codes for clean and infected files, and the failures that must never read as clean (no
// signatures, an unreadable file, a scanner that is missing or hangs); then the command
// lines they take and the settings they add.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "adapters/common/settings.hpp"
#include "tests/support/adapters_archives.hpp"
#include "tests/support/adapters_support.hpp"
#include "tests/support/clamav_support.hpp"
#include "tests/support/test_support.hpp"

using namespace adapters;

namespace fs = std::filesystem;

namespace {

constexpr const char* SETPRIV_PATH = "/usr/bin/setpriv";
constexpr const char* MISSING_TOOL = "/nonexistent/tool";
constexpr int CLAMD_START_SECONDS = 60;

struct Scanner {
  const char* program;
  bool target_first;  // NAV: the target, then the switches
  int clean;
  int infected;
  int failed;
};

const Scanner SCANNERS[] = {
    {"scan.exe", false, 0, 1, 2},
    {"netscan.exe", false, 0, 1, 2},
    {"nav.exe", true, 4, 3, 255},
};

// The command line velmoro gives with the built-in switches.
std::vector<std::string> default_command(const Scanner& scanner, const std::string& dir) {
  std::string target = dir + "\\*.*";
  if (scanner.target_first) return {target, "/M-", "/NS", "/S"};
  return {"/NOMEM", "/A", "/D", "/NOPAUSE", "/SUB", "/NOEXPIRE", target};
}

// A socket file nobody listens on, as a clamd that died leaves it.
void make_dead_socket(const std::string& path) {
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  close(fd);
}

// Runs the program so that a file of mode 000 cannot be read: as root, without the
// capabilities that read past file modes.
ProgramRun run_without_read_override(const std::string& program, const std::vector<std::string>& args) {
  if (geteuid() != 0) return run_program(program, args);
  std::vector<std::string> wrapped = {"--bounding-set=-dac_override,-dac_read_search", "--", program};
  wrapped.insert(wrapped.end(), args.begin(), args.end());
  return run_program(SETPRIV_PATH, wrapped);
}

enum Route { THROUGH_CLAMSCAN, THROUGH_CLAMD, THROUGH_CLAMD_TCP };

std::string route_name(const ::testing::TestParamInfo<Route>& info) {
  const char* names[] = {"ThroughClamscan", "ThroughClamd", "ThroughClamdOverTcp"};
  return names[info.param];
}

bool through_clamd(Route route) { return route != THROUGH_CLAMSCAN; }

class ScannerAdapterTest : public ::testing::TestWithParam<Route> {
 protected:
  void SetUp() override {
    SKIP_UNLESS_INSTALLED(CLAMSCAN_PATH);
    if (through_clamd(GetParam())) {
      SKIP_UNLESS_INSTALLED(CLAMD_PATH);
      SKIP_UNLESS_INSTALLED(CLAMDSCAN_PATH);
      ASSERT_TRUE(start_shared_clamd()) << clamd_->log();
    }
    write_eicar_database(dir_.at("DB"));
    fs::create_directories(dir_.at("EMPTY"));
    fs::create_directories(work());
  }

  static void TearDownTestSuite() {
    clamd_.reset();
    clamd_dir_.reset();
  }

  // One clamd serves all the tests of the clamd routes, on its local socket and on
  // 127.0.0.1, as a clamd that several boards share.
  static bool start_shared_clamd() {
    if (clamd_) return true;
    clamd_dir_ = std::make_unique<TempDir>();
    write_eicar_database(clamd_dir_->at("DB"));
    clamd_ = std::make_unique<ClamdProcess>();
    return clamd_->start(clamd_dir_->path(), clamd_dir_->at("DB"), CLAMD_START_SECONDS, true);
  }

  std::string work() const { return dir_.at("WORK"); }

  // The route's settings: the system's signature directory is an empty one of ours. The
  // clamd route has no clamscan, so that only clamd can answer. Lines added later win.
  std::string settings(const std::string& extra = "") const {
    std::string text = "clamav_database = " + dir_.at("EMPTY") + "\n";
    if (through_clamd(GetParam())) {
      std::string address = GetParam() == THROUGH_CLAMD_TCP ? clamd_->tcp_address() : clamd_->socket_path();
      text += "clamd_socket = " + address + "\nclamscan = " + MISSING_TOOL + "\n";
    } else {
      text += "clamd_socket =\nsignature_dirs = " + dir_.at("DB") + "\n";
    }
    return text + extra;
  }

  void lay_out_work(const std::vector<std::pair<std::string, std::string>>& files) {
    fs::remove_all(work());
    fs::create_directories(work());
    for (const auto& [name, bytes] : files) write_file(work() + "/" + name, bytes);
  }

  // Every scanner with velmoro's default command line must end with the failure code.
  void expect_failure_of_all(const std::string& extra_settings, const std::string& what) {
    AdapterCopy tools(settings(extra_settings));
    for (const Scanner& scanner : SCANNERS) {
      ProgramRun run = run_program(tools.path(scanner.program), default_command(scanner, work()));
      EXPECT_EQ(run.code, scanner.failed) << what << ", " << scanner.program << "\n" << run.out << run.err;
    }
  }

  TempDir dir_;
  static std::unique_ptr<TempDir> clamd_dir_;
  static std::unique_ptr<ClamdProcess> clamd_;
};

std::unique_ptr<TempDir> ScannerAdapterTest::clamd_dir_;
std::unique_ptr<ClamdProcess> ScannerAdapterTest::clamd_;

TEST_P(ScannerAdapterTest, CleanAndInfectedFilesGetEachScannersCodes) {
  const std::string eicar = eicar_bytes();
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    const char* infected_member;  // nullptr when clean
  } cases[] = {
      {"clean files", {{"README.TXT", "hello\r\n"}, {"SUB/DATA.BIN", std::string("\0\1\2", 3)}}, nullptr},
      {"an empty directory", {}, nullptr},
      {"EICAR in a subdirectory", {{"README.TXT", "hello\r\n"}, {"SUB/EICAR.COM", eicar}}, "SUB/EICAR.COM"},
      {"EICAR inside a ZIP", {{"GAME.ZIP", zip_bytes({{"EICAR.COM", eicar}})}}, "GAME.ZIP"},
      {"EICAR in a hidden file", {{".EICAR", eicar}}, ".EICAR"},
  };
  AdapterCopy tools(settings());
  for (const Case& c : cases) {
    lay_out_work(c.files);
    for (const Scanner& scanner : SCANNERS) {
      ProgramRun run = run_program(tools.path(scanner.program), default_command(scanner, work()));
      std::string context = std::string(c.what) + ", " + scanner.program + "\n" + run.out + run.err;
      if (c.infected_member == nullptr) {
        EXPECT_EQ(run.code, scanner.clean) << context;
        EXPECT_EQ(run.out, "") << context;
      } else {
        EXPECT_EQ(run.code, scanner.infected) << context;
        EXPECT_NE(run.out.find(std::string(c.infected_member) + ": " + EICAR_SIGNATURE + " FOUND"), std::string::npos)
            << context;
      }
    }
  }
}

// What the scanner does not scan whole is never clean: a file over clamd's own size limit
// goes to clamscan (whose limits are raised), and an archive past clamscan's limits (here
// more members than it opens) leaves the scan not completed, naming it, unless a virus
// is found beside it.
TEST_P(ScannerAdapterTest, NothingPastTheScannersLimitsPassesAsClean) {
  std::vector<TestMember> many;
  for (int i = 0; i < 10001; ++i) many.push_back({"F" + std::to_string(i) + ".TXT", "x"});
  const std::string eicar = eicar_bytes();
  // clamd is given nothing over 10 bytes: the EICAR file goes to clamscan.
  AdapterCopy tools(settings("clamd_largest_file = 10\nclamscan = " + std::string(CLAMSCAN_PATH) +
                             "\nsignature_dirs = " + dir_.at("DB") + "\n"));
  lay_out_work({{"EICAR.COM", eicar}, {"README.TXT", "hello"}});
  for (const Scanner& scanner : SCANNERS) {
    ProgramRun run = run_program(tools.path(scanner.program), default_command(scanner, work()));
    EXPECT_EQ(run.code, scanner.infected) << scanner.program << "\n" << run.out << run.err;
    EXPECT_NE(run.out.find(std::string("EICAR.COM: ") + EICAR_SIGNATURE + " FOUND"), std::string::npos) << run.out;
  }
  lay_out_work({{"MANY.ZIP", zip_bytes(many)}, {"README.TXT", "hello"}});
  for (const Scanner& scanner : SCANNERS) {
    ProgramRun run = run_program(tools.path(scanner.program), default_command(scanner, work()));
    EXPECT_EQ(run.code, scanner.failed) << scanner.program << "\n" << run.out << run.err;
    EXPECT_NE(run.err.find("not scanned whole, past the scanner's limits: MANY.ZIP"), std::string::npos) << run.err;
  }
  lay_out_work({{"MANY.ZIP", zip_bytes(many)}, {"EICAR.COM", eicar}});
  for (const Scanner& scanner : SCANNERS) {
    ProgramRun run = run_program(tools.path(scanner.program), default_command(scanner, work()));
    EXPECT_EQ(run.code, scanner.infected) << scanner.program << "\n" << run.out << run.err;
  }
}

// An infected file whose name sets a terminal's title: the finding names it escaped, and
// nothing the scanner passes on holds the raw sequence.
TEST_P(ScannerAdapterTest, AFindingNamesAHostileMemberEscaped) {
  lay_out_work({{"EVIL\x1b]0;pwned\x07.COM", eicar_bytes()}});
  AdapterCopy tools(settings());
  for (const Scanner& scanner : SCANNERS) {
    ProgramRun run = run_program(tools.path(scanner.program), default_command(scanner, work()));
    std::string context = std::string(scanner.program) + "\n" + run.out + run.err;
    EXPECT_EQ(run.code, scanner.infected) << context;
    EXPECT_NE(run.out.find(std::string("EVIL^[]0;pwned^G.COM: ") + EICAR_SIGNATURE + " FOUND"), std::string::npos)
        << context;
    EXPECT_EQ((run.out + run.err).find('\x1b'), std::string::npos) << context;
  }
}

TEST_P(ScannerAdapterTest, NoSignaturesAreAnErrorNeverClean) {
  lay_out_work({{"README.TXT", "hello\r\n"}});
  write_file(dir_.at("IGNORE/only.ign2"), "Eicar-Test\n");
  make_dead_socket(dir_.at("dead.sock"));
  struct Case {
    Route route;
    const char* what;
    std::string settings;
  } cases[] = {
      {THROUGH_CLAMSCAN, "no signature directory at all", "signature_dirs =\n"},
      {THROUGH_CLAMSCAN, "a directory holding only an ignore list", "signature_dirs = " + dir_.at("IGNORE") + "\n"},
      {THROUGH_CLAMSCAN, "a signature directory that is missing",
       "signature_dirs = " + dir_.at("DB") + ":" + dir_.at("GONE") + "\n"},
      // clamd does not start without signatures: its socket stays dead, and clamscan has none.
      {THROUGH_CLAMD, "a dead clamd and no signatures for clamscan",
       "clamd_socket = " + dir_.at("dead.sock") + "\nclamscan = " + CLAMSCAN_PATH + "\n"},
      {THROUGH_CLAMD, "no clamd socket and no signatures for clamscan",
       "clamd_socket = " + dir_.at("none.sock") + "\nclamscan = " + CLAMSCAN_PATH + "\n"},
      {THROUGH_CLAMD_TCP, "no clamd on the port and no signatures for clamscan",
       std::string("clamd_socket = tcp:127.0.0.1:1\nclamscan = ") + CLAMSCAN_PATH + "\n"},
  };
  for (const Case& c : cases) {
    if (c.route == GetParam()) expect_failure_of_all(c.settings, c.what);
  }
}

TEST_P(ScannerAdapterTest, AnUnreadableFileIsAnErrorNeverClean) {
  if (geteuid() == 0) SKIP_UNLESS_INSTALLED(SETPRIV_PATH);
  lay_out_work({{"README.TXT", "hello\r\n"}, {"SECRET.TXT", "not for anyone\r\n"}});
  fs::permissions(work() + "/SECRET.TXT", fs::perms::none);
  if (run_without_read_override("/bin/cat", {work() + "/SECRET.TXT"}).code == 0) {
    GTEST_SKIP() << "a file of mode 000 can be read here";
  }
  AdapterCopy tools(settings());
  for (const Scanner& scanner : SCANNERS) {
    std::vector<std::string> command = default_command(scanner, work());
    ProgramRun run = run_without_read_override(tools.path(scanner.program), command);
    EXPECT_EQ(run.code, scanner.failed) << scanner.program << "\n" << run.out << run.err;
  }
}

TEST_P(ScannerAdapterTest, AMissingOrHungScannerIsAnErrorNeverClean) {
  lay_out_work({{"README.TXT", "hello\r\n"}});
  const std::string key = through_clamd(GetParam()) ? "clamdscan = " : "clamscan = ";
  const std::string hang = "time_limit = 1\n" + key + HANG_TOOL_PATH + "\n";
  const std::string missing = key + MISSING_TOOL + "\n";
  expect_failure_of_all(missing, "the scanner is missing");
  expect_failure_of_all(hang, "the scanner hangs");
}

INSTANTIATE_TEST_SUITE_P(Routes, ScannerAdapterTest, ::testing::Values(THROUGH_CLAMSCAN, THROUGH_CLAMD, THROUGH_CLAMD_TCP),
                         route_name);

TEST(ScannerCommandLines, TheCommandLinesVelmoroGivesAreTakenAndNoOthers) {
  SKIP_UNLESS_INSTALLED(CLAMSCAN_PATH);
  TempDir dir;
  write_eicar_database(dir.at("DB"));
  fs::create_directories(dir.at("EMPTY"));
  write_file(dir.at("WORK/README.TXT"), "hello\r\n");
  write_file(dir.at("WORK/SUB/EICAR.COM"), eicar_bytes());
  AdapterCopy tools("clamd_socket =\nclamav_database = " + dir.at("EMPTY") +
                    "\nsignature_dirs = " + dir.at("DB") + "\n");
  const std::string target = dir.at("WORK") + "\\*.*";
  const std::string missing = dir.at("GONE") + "\\*.*";
  struct Case {
    const char* program;
    std::vector<std::string> words;
    int code;
  } cases[] = {
      // Taken: switches then target for SCAN and NETSCAN, target then switches for NAV.
      {"scan.exe", {"/NOMEM", "/A", "/D", "/NOPAUSE", "/SUB", "/NOEXPIRE", target}, 1},
      {"scan.exe", {"/nomem /a /sub", target}, 1},  // operator switches, as one tail, any case
      {"scan.exe", {"/NOMEM", target}, 0},          // without /SUB the subdirectory is left out
      {"scan.exe", {target}, 0},
      {"scan.exe", {"/SUB", "C:" + target}, 1},
      {"netscan.exe", {"/SUB", "/NOBREAK", target}, 1},
      {"nav.exe", {target, "/M-", "/NS", "/S"}, 3},
      {"nav.exe", {target, "/S", "/S-"}, 4},
      {"nav.exe", {target}, 4},
      // Anything else: the scanner's error code, not a verdict.
      {"scan.exe", {}, 2},
      {"scan.exe", {target, "/SUB"}, 2},
      {"scan.exe", {"/SUB", "/CLEAN", target}, 2},
      {"scan.exe", {"/SUB", dir.at("WORK")}, 2},
      {"scan.exe", {"/SUB", dir.at("WORK") + "\\*.TXT"}, 2},
      {"scan.exe", {"/SUB", target, target}, 2},
      {"scan.exe", {"/SUB", missing}, 2},
      {"netscan.exe", {"/S", target}, 2},
      {"nav.exe", {"/S", target}, 255},
      {"nav.exe", {target, "/SUB"}, 255},
      {"nav.exe", {missing, "/S"}, 255},
  };
  for (const Case& c : cases) {
    ProgramRun run = run_program(tools.path(c.program), c.words);
    std::string tail;
    for (const std::string& word : c.words) tail += " " + word;
    EXPECT_EQ(run.code, c.code) << c.program << tail << "\n" << run.out << run.err;
  }
  // A relative target names a directory below the one the scanner runs in.
  EXPECT_EQ(run_program(tools.path("scan.exe"), {"/SUB", "work\\*.*"}, dir.path()).code, 1);
}

// The board's own signature for the EICAR test string, as a body signature (.ndb): the
// string in hexadecimal anywhere in a file of any type.
void write_board_signature(const std::string& dir) {
  std::string hex;
  for (unsigned char ch : eicar_bytes()) {
    const char* digits = "0123456789abcdef";
    hex += digits[ch >> 4];
    hex += digits[ch & 15];
  }
  write_file(dir + "/board.ndb", "Board-Eicar:0:*:" + hex + "\n");
}

// A clamscan that writes down its arguments, then runs the real one.
std::string recording_clamscan(const std::string& dir) {
  std::string script = dir + "/clamscan";
  write_file(script, "#!/bin/sh\nprintf '%s\\n' \"$*\" >> " + dir + "/calls.txt\nexec " + CLAMSCAN_PATH + " \"$@\"\n");
  fs::permissions(script, fs::perms::owner_all);
  return script;
}

// A board whose machine has no signatures from a mirror and no clamd keeps its own
// signature file and scans with clamscan alone, reading nothing of the system's directory.
TEST(OfflineBoard, TheBoardsOwnSignaturesCatchEicarWithoutClamdOrTheSystemsDatabase) {
  SKIP_UNLESS_INSTALLED(CLAMSCAN_PATH);
  TempDir board;
  write_board_signature(board.at("SIGS"));
  std::string clamscan = recording_clamscan(board.at("TOOLS"));
  std::string base = "clamav_database =\nsignature_dirs = " + board.at("SIGS") + "\nclamscan = " + clamscan + "\n";
  struct Setting {
    const char* what;
    std::string text;
  } settings[] = {
      {"clamd never asked", base + "clamd_socket =\n"},
      {"clamd's socket left but nobody listening", base + "clamd_socket = " + board.at("clamd.ctl") + "\n"},
  };
  struct Case {
    const char* what;
    std::string bytes;
    int code;
  } cases[] = {
      {"a sound file", "hello\r\n", 0},
      {"EICAR", eicar_bytes(), 1},
      {"EICAR inside a ZIP", zip_bytes({{"EICAR.COM", eicar_bytes()}}), 1},
  };
  for (const Setting& setting : settings) {
    AdapterCopy tools(setting.text);
    for (const Case& c : cases) {
      fs::remove_all(board.at("WORK"));
      write_file(board.at("WORK/UPLOAD.BIN"), c.bytes);
      ProgramRun run = run_program(tools.path("scan.exe"), {"/SUB", board.at("WORK") + "\\*.*"}, board.path());
      std::string context = std::string(setting.what) + ", " + c.what + "\n" + run.out + run.err;
      EXPECT_EQ(run.code, c.code) << context;
      if (c.code == 1) {
        EXPECT_NE(run.out.find("UPLOAD.BIN: Board-Eicar.UNOFFICIAL FOUND"), std::string::npos) << context;
      }
    }
  }
  // Every scan read the board's directory and nothing else.
  std::string calls = read_file(board.at("TOOLS/calls.txt"));
  EXPECT_EQ(calls.find("/var/lib/clamav"), std::string::npos) << calls;
  size_t count = 0;
  for (size_t at = calls.find("--database="); at != std::string::npos; at = calls.find("--database=", at + 1)) {
    EXPECT_EQ(calls.compare(at, std::string("--database=").size() + board.at("SIGS").size() + 1,
                            "--database=" + board.at("SIGS") + " "),
              0)
        << calls;
    ++count;
  }
  EXPECT_EQ(count, std::size(settings) * std::size(cases)) << calls;
}

double seconds_of(const std::function<void()>& work) {
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// After the first scan clamd took and never answered, the rest of the run's uploads are
// not completed at once, without asking clamd or falling back to clamscan; a later run
// (another process starting the scanners) asks clamd again.
TEST(HungClamd, OneTimeoutInARunMakesTheRestOfTheRunNotCompletedAtOnce) {
  SKIP_UNLESS_INSTALLED(CLAMSCAN_PATH);
  SKIP_UNLESS_INSTALLED(CLAMDSCAN_PATH);
  TempDir board;
  write_eicar_database(board.at("DB"));
  write_file(board.at("WORK/README.TXT"), "hello\r\n");
  SilentClamd clamd(board.at("clamd.ctl"));
  // clamscan could scan: a fallback to it would pass the uploads.
  AdapterCopy tools("time_limit = 2\nclamd_socket = " + board.at("clamd.ctl") + "\nclamav_database =\nsignature_dirs = " +
                    board.at("DB") + "\n");
  BoardDirExported exported(board.path());
  const std::string target = board.at("WORK") + "\\*.*";
  ProgramRun first;
  double first_seconds = seconds_of([&] { first = run_program(tools.path("scan.exe"), {"/SUB", target}, board.path()); });
  EXPECT_EQ(first.code, 2) << first.out << first.err;
  EXPECT_GE(first_seconds, 2.0);
  EXPECT_EQ(clamd.scans_taken(), 1);
  EXPECT_NE(first.err.find("did not answer within time_limit"), std::string::npos) << first.err;
  ASSERT_TRUE(host_exists(board.at("clamd-timeout.txt")));

  // The rest of the run, each scanner with its own could-not-check code.
  for (const Scanner& scanner : SCANNERS) {
    ProgramRun run;
    double seconds = seconds_of([&] { run = run_program(tools.path(scanner.program), default_command(scanner, board.at("WORK")), board.path()); });
    EXPECT_EQ(run.code, scanner.failed) << scanner.program << "\n" << run.out << run.err;
    EXPECT_LT(seconds, 1.5) << scanner.program;
    EXPECT_NE(run.err.find("clamd did not answer a scan earlier in this run"), std::string::npos) << run.err;
  }
  EXPECT_EQ(clamd.scans_taken(), 1) << "clamd was not asked again";
  EXPECT_EQ(clamd.pings(), 1);

  // A later run: the scanner started by another process asks clamd afresh.
  ProgramRun later = run_program("/bin/sh", {"-c", "\"$0\" /SUB \"$1\"; exit $?", tools.path("scan.exe"), target}, board.path());
  EXPECT_EQ(later.code, 2) << later.out << later.err;
  EXPECT_EQ(clamd.pings(), 2);
  EXPECT_EQ(clamd.scans_taken(), 2);
}

// The mark is the board's file and is read as hostile: anything but this run's exact mark
// is no mark, is left as it was, and the scan goes on as usual.
TEST(HungClamd, AMarkThatIsNotThisRunsChangesNothing) {
  SKIP_UNLESS_INSTALLED(CLAMSCAN_PATH);
  TempDir board;
  write_eicar_database(board.at("DB"));
  write_file(board.at("WORK/README.TXT"), "hello\r\n");
  AdapterCopy tools("clamd_socket =\nclamav_database =\nsignature_dirs = " + board.at("DB") + "\n");
  BoardDirExported exported(board.path());
  const std::string marks[] = {
      "",
      "1 1\n",
      std::to_string(getpid()) + "\n",
      std::to_string(getpid()) + " 0\n",
      std::string(1 << 20, '7'),
      std::string("\0\n\xff", 3),
  };
  for (const std::string& mark : marks) {
    write_file(board.at("clamd-timeout.txt"), mark);
    std::vector<std::string> before = tree_of(board.path());
    ProgramRun run = run_program(tools.path("scan.exe"), {"/SUB", board.at("WORK") + "\\*.*"}, board.path());
    EXPECT_EQ(run.code, 0) << mark.size() << " bytes\n" << run.out << run.err;
    EXPECT_EQ(read_file(board.at("clamd-timeout.txt")), mark);
    EXPECT_EQ(tree_of(board.path()), before);
  }
}

// A link in the mark's place is never written through: the file it points to stays whole.
TEST(HungClamd, AMarkPlacedAsALinkIsNotWrittenThrough) {
  SKIP_UNLESS_INSTALLED(CLAMDSCAN_PATH);
  TempDir board;
  write_file(board.at("WORK/README.TXT"), "hello\r\n");
  write_file(board.at("users.txt"), "SYSOP 255\r\n");
  fs::create_symlink(board.at("users.txt"), board.at("clamd-timeout.txt"));
  SilentClamd clamd(board.at("clamd.ctl"));
  AdapterCopy tools("time_limit = 1\nclamd_socket = " + board.at("clamd.ctl") + "\n");
  BoardDirExported exported(board.path());
  std::vector<std::string> before = tree_of(board.path());
  ProgramRun run = run_program(tools.path("scan.exe"), {"/SUB", board.at("WORK") + "\\*.*"}, board.path());
  EXPECT_EQ(run.code, 2) << run.out << run.err;
  EXPECT_EQ(clamd.scans_taken(), 1);
  EXPECT_EQ(read_file(board.at("users.txt")), "SYSOP 255\r\n");
  EXPECT_EQ(tree_of(board.path()), before);
}

TEST(ScannerSettings, TheScannerKeysTakeAbsolutePathsAndEmptyValues) {
  AdapterSettings saved = adapter_settings;
  TempDir dir;
  write_file(dir.at("adapters.ini"),
             "clamscan = /opt/clamscan\nclamdscan = clamdscan\nclamav_database = /srv/clamav\n"
             "signature_dirs = /srv/sigs : /srv/more\n");
  adapter_settings = AdapterSettings();
  load_adapter_settings(dir.at("adapters.ini"));
  EXPECT_EQ(adapter_settings.clamscan, "/opt/clamscan");
  EXPECT_EQ(adapter_settings.clamdscan, AdapterSettings().clamdscan);  // relative: default kept
  EXPECT_EQ(adapter_settings.clamav_database, "/srv/clamav");
  EXPECT_EQ(adapter_settings.signature_dirs, (std::vector<std::string>{"/srv/sigs", "/srv/more"}));
  EXPECT_EQ(adapter_settings.clamd_socket, "/var/run/clamav/clamd.ctl");

  write_file(dir.at("adapters.ini"), "clamd_socket =\nsignature_dirs = /srv/sigs:relative\n");
  load_adapter_settings(dir.at("adapters.ini"));
  EXPECT_EQ(adapter_settings.clamd_socket, "");  // never ask clamd
  EXPECT_EQ(adapter_settings.signature_dirs, (std::vector<std::string>{"/srv/sigs", "/srv/more"}));

  write_file(dir.at("adapters.ini"), "clamd_socket = clamd.ctl\nsignature_dirs =\n");
  load_adapter_settings(dir.at("adapters.ini"));
  EXPECT_EQ(adapter_settings.clamd_socket, "");
  EXPECT_EQ(adapter_settings.signature_dirs, std::vector<std::string>{});

  // The system's directory: empty reads none, a relative one keeps the value before.
  write_file(dir.at("adapters.ini"), "clamav_database =\n");
  load_adapter_settings(dir.at("adapters.ini"));
  EXPECT_EQ(adapter_settings.clamav_database, "");
  write_file(dir.at("adapters.ini"), "clamav_database = /srv/clamav\nclamav_database = clamav\n");
  load_adapter_settings(dir.at("adapters.ini"));
  EXPECT_EQ(adapter_settings.clamav_database, "/srv/clamav");

  // A clamd over TCP: taken as written when HOST:PORT is sound, else the value before stays.
  const char* tcp_settings[][2] = {
      {"tcp:127.0.0.1:3310", "tcp:127.0.0.1:3310"},
      {"tcp:clamd.example:65535", "tcp:clamd.example:65535"},
      {"tcp:[::1]:3310", "tcp:[::1]:3310"},
      {"tcp:127.0.0.1:0", "tcp:[::1]:3310"},
      {"tcp:127.0.0.1:65536", "tcp:[::1]:3310"},
      {"tcp:127.0.0.1", "tcp:[::1]:3310"},
      {"tcp::3310", "tcp:[::1]:3310"},
      {"tcp:::1:3310", "tcp:[::1]:3310"},
      {"tcp:host name:3310", "tcp:[::1]:3310"},
      {"tcp:127.0.0.1:33a", "tcp:[::1]:3310"},
  };
  for (const auto& [value, kept] : tcp_settings) {
    write_file(dir.at("adapters.ini"), std::string("clamd_socket = ") + value + "\n");
    load_adapter_settings(dir.at("adapters.ini"));
    EXPECT_EQ(adapter_settings.clamd_socket, kept) << value;
  }
  adapter_settings = saved;
}

}  // namespace
