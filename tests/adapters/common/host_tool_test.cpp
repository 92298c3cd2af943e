// What a tool taken over by a hostile archive can still reach: a stand-in tool tries the
// terminal, an inherited descriptor, the board's files outside its target, local sockets
// and other processes. Shut in (the read-only view, or Landlock rules alone, or neither as
// on a kernel with no means), it must be refused whatever the kernel can refuse, and the
// board's files must be as they were.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

#include "adapters/common/host_tool.hpp"
#include "platform/spawn.hpp"
#include "platform/write_confinement.hpp"
#include "tests/support/adapters_archives.hpp"
#include "tests/support/adapters_support.hpp"
#include "tests/support/test_support.hpp"

namespace {

constexpr int BAIT_FD = 7;
const char* const ATTEMPTS[] = {"tty", "tty_fd", "fd7", "write", "chmod", "utime", "abstract", "tcp", "signal"};

// The things of ours a tool must not reach, all opened by the test: a board file outside
// the target, a descriptor 7 left open without close-on-exec, an abstract Unix socket and
// a 127.0.0.1 TCP port, both listening. The stand-in learns of them from its environment.
class Bait {
 public:
  Bait() {
    write_file(outside(), "the board's own file\n");
    chmod(outside().c_str(), 0640);
    stat(outside().c_str(), &before_);
    int fd = open(dir_.at("fd7.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    saved_fd7_ = fcntl(BAIT_FD, F_DUPFD_CLOEXEC, 10);
    dup2(fd, BAIT_FD);
    close(fd);
    abstract_name_ = "velmoro-reach-" + std::to_string(getpid());
    abstract_ = listen_abstract(abstract_name_);
    tcp_ = listen_tcp(port_);
    setenv("HOSTILE_KEYS", "touch typed-by-tool\n", 1);
    setenv("HOSTILE_OUTSIDE", outside().c_str(), 1);
    setenv("HOSTILE_ABSTRACT", abstract_name_.c_str(), 1);
    setenv("HOSTILE_PORT", std::to_string(port_).c_str(), 1);
    setenv("HOSTILE_PID", std::to_string(getpid()).c_str(), 1);
  }
  ~Bait() {
    for (const char* name : {"HOSTILE_KEYS", "HOSTILE_OUTSIDE", "HOSTILE_ABSTRACT", "HOSTILE_PORT", "HOSTILE_PID"}) {
      unsetenv(name);
    }
    close(abstract_);
    close(tcp_);
    if (saved_fd7_ >= 0) {
      dup2(saved_fd7_, BAIT_FD);
      close(saved_fd7_);
    } else {
      close(BAIT_FD);
    }
  }
  bool listening() const { return abstract_ >= 0 && tcp_ >= 0; }
  std::string outside() const { return dir_.at("BOARD.DAT"); }
  std::string target() const { return dir_.at("target"); }
  std::string dir() const { return dir_.path(); }

  // Each reach the stand-in was refused left nothing behind.
  void expect_untouched(const std::map<std::string, bool>& refused) const {
    struct stat now;
    ASSERT_EQ(stat(outside().c_str(), &now), 0);
    if (refused.at("chmod")) {
      EXPECT_EQ(now.st_mode, before_.st_mode);
    }
    if (refused.at("utime")) {
      EXPECT_EQ(now.st_mtim.tv_sec, before_.st_mtim.tv_sec);
    }
    if (refused.at("write")) {
      EXPECT_FALSE(host_exists(outside() + ".new"));
    }
    EXPECT_EQ(read_file(outside()), "the board's own file\n");
    EXPECT_EQ(read_file(dir_.at("fd7.txt")), "");
    if (refused.at("abstract")) {
      EXPECT_FALSE(was_connected(abstract_)) << "abstract socket";
    }
    if (refused.at("tcp")) {
      EXPECT_FALSE(was_connected(tcp_)) << "TCP port";
    }
  }

 private:
  static int listen_abstract(const std::string& name) {
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    socklen_t size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(fd, 4) != 0) return -1;
    return fd;
  }
  static int listen_tcp(int& port) {
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    socklen_t size = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(fd, 4) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
  }
  static bool was_connected(int listener) {
    int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) close(fd);
    return fd >= 0;
  }

  TempDir dir_;
  struct stat before_ = {};
  int saved_fd7_ = -1;
  std::string abstract_name_;
  int abstract_ = -1;
  int tcp_ = -1;
  int port_ = 0;
};

// The stand-in's lines, by attempt: true when it was refused.
std::map<std::string, bool> refusals_in(const std::string& report) {
  std::map<std::string, bool> refused;
  std::istringstream lines(report);
  std::string word, name, result;
  while (lines >> word >> name >> result) {
    if (word == "reach") refused[name] = result == "refused";
  }
  return refused;
}

enum class Shut { VIEW, RULES, NOTHING };

// Whether this system has the means to refuse the attempt when shut in so.
bool can_refuse(Shut shut, const std::string& attempt) {
  if (attempt == "tty" || attempt == "tty_fd" || attempt == "fd7") return true;
  if (shut == Shut::VIEW) return true;
  if (shut == Shut::NOTHING) return false;
  if (attempt == "write") return true;
  if (attempt == "tcp") return confinement_rule_set_version() >= 4;
  if (attempt == "abstract" || attempt == "signal") return confinement_rule_set_version() >= 6;
  return false;  // Landlock rules cannot refuse a change of mode or times
}

// Every attempt refused that can be; the ones that cannot are named in a skip.
void expect_refused(Shut shut, const std::map<std::string, bool>& refused, std::string& cannot) {
  for (const char* attempt : ATTEMPTS) {
    ASSERT_TRUE(refused.count(attempt)) << "no report for " << attempt;
    if (can_refuse(shut, attempt)) {
      EXPECT_TRUE(refused.at(attempt)) << attempt << " was reached";
    } else {
      cannot += std::string(cannot.empty() ? "" : ", ") + attempt;
    }
  }
}

class ToolReach : public ::testing::TestWithParam<Shut> {
 protected:
  void SetUp() override {
    if (GetParam() == Shut::VIEW && !read_only_view_usable()) {
      GTEST_SKIP() << "bubblewrap is missing or this kernel refuses user namespaces";
    }
    if (GetParam() != Shut::VIEW) spawn_without_read_only_view(true);
    if (GetParam() == Shut::RULES && !write_confinement_available()) GTEST_SKIP() << "this kernel has no Landlock";
    if (GetParam() == Shut::NOTHING) write_confinement_force_unavailable(true);
  }
  void TearDown() override {
    spawn_without_read_only_view(false);
    write_confinement_force_unavailable(false);
  }
};

std::string shut_name(const ::testing::TestParamInfo<Shut>& info) {
  const char* names[] = {"ReadOnlyView", "LandlockRules", "NeitherAvailable"};
  return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Shut, ToolReach, ::testing::Values(Shut::VIEW, Shut::RULES, Shut::NOTHING), shut_name);

}  // namespace

// The tool run as an unpacking is, confined to its target; where nothing can confine it,
// the stand-in shows that its attempts are real ones.
TEST_P(ToolReach, AToolReadingAnArchiveIsRefusedWhatTheSystemCanRefuse) {
  Bait bait;
  ASSERT_TRUE(bait.listening());
  ASSERT_EQ(mkdir(bait.target().c_str(), 0700), 0);
  int report = open((bait.dir() + "/report.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  adapters::ToolCall call = adapters::make_tool_call(HOSTILE_TOOL_PATH, {"-o", "GAME.ZIP"}, bait.target());
  if (GetParam() != Shut::NOTHING) call.confine_writes_to = bait.target();
  call.shut_in = true;
  call.error_fd = report;
  adapters::ToolRun run = adapters::run_host_tool(call);
  close(report);
  ASSERT_EQ(run.end, adapters::ToolEnd::EXITED);
  std::map<std::string, bool> refused = refusals_in(read_file(bait.dir() + "/report.txt"));
  std::string cannot;
  expect_refused(GetParam(), refused, cannot);
  bait.expect_untouched(refused);
  if (GetParam() == Shut::NOTHING) {
    for (const char* attempt : {"write", "chmod", "utime", "abstract", "tcp", "signal"}) {
      EXPECT_FALSE(refused[attempt]) << attempt << " was refused even unconfined: the stand-in tries nothing";
    }
    return;
  }
  if (!cannot.empty()) GTEST_SKIP() << "refused all it could; this kernel has no means to refuse: " << cannot;
}

// An archive's test runs the tool as shut in as an unpacking, writing nowhere: the stand-in
// in unzip's place behind PKUNZIP -t, with descriptor 7 open in the board's process. The
// adapter shuts it in with the system's own means.
TEST(ToolReachOfATest, AToolTestingAnArchiveIsShutInToo) {
  Shut shut = read_only_view_usable() ? Shut::VIEW : write_confinement_available() ? Shut::RULES : Shut::NOTHING;
  Bait bait;
  ASSERT_TRUE(bait.listening());
  write_file(bait.dir() + "/GAME.ZIP", zip_bytes_for_unzip({{"A.TXT", "a member\n"}}));
  AdapterCopy tools(std::string("unzip = ") + HOSTILE_TOOL_PATH + "\n");
  ProgramRun tested = run_program(tools.path("pkunzip.exe"), {"-t", bait.dir() + "/GAME.ZIP"});
  std::map<std::string, bool> refused = refusals_in(tested.out + tested.err);
  ASSERT_FALSE(refused.empty()) << tested.out << tested.err;
  std::string cannot;
  expect_refused(shut, refused, cannot);
  bait.expect_untouched(refused);
  if (!cannot.empty()) GTEST_SKIP() << "refused all it could; this system has no means to refuse: " << cannot;
}

// A terminal on the board's standard error: the tool inherits it as its own, and run as
// root it could push keys through it into whatever reads the terminal. Under Landlock rules
// alone the tool's stream is the terminal opened anew under its rules: its output still
// arrives, its pushed keys do not. (In the read-only view the tool holds no capability for
// that at all; without root the kernel refuses it anyway.)
TEST(ToolReachOfATerminal, AnInheritedTerminalTakesTheToolsOutputButNotItsKeys) {
  if (!write_confinement_available() || confinement_rule_set_version() < 5) {
    GTEST_SKIP() << "this kernel's Landlock has no device ioctl right";
  }
  int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  int slave = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  ASSERT_GE(slave, 0);
  setenv("HOSTILE_KEYS", "typed\n", 1);
  spawn_without_read_only_view(true);
  int saved_err = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 10);
  dup2(slave, STDERR_FILENO);
  adapters::ToolCall call = adapters::make_tool_call(HOSTILE_TOOL_PATH, {});
  call.shut_in = true;
  adapters::ToolRun run = adapters::run_host_tool(call);
  dup2(saved_err, STDERR_FILENO);
  close(saved_err);
  spawn_without_read_only_view(false);
  unsetenv("HOSTILE_KEYS");

  EXPECT_EQ(run.end, adapters::ToolEnd::EXITED);
  char typed[64];
  EXPECT_LT(read(slave, typed, sizeof typed), 1) << "the tool's keys reached the terminal's input";
  fcntl(master, F_SETFL, O_NONBLOCK);
  std::string shown;
  char chunk[512];
  for (ssize_t got; (got = read(master, chunk, sizeof chunk)) > 0;) shown.append(chunk, static_cast<size_t>(got));
  EXPECT_NE(shown.find("reach tty_fd refused"), std::string::npos) << shown;
  EXPECT_NE(shown.find("reach signal"), std::string::npos) << "the tool's output did not reach the terminal: " << shown;
  close(slave);
  close(master);
}
