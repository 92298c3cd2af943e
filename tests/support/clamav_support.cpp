#include "tests/support/clamav_support.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "adapters/scan/clamd_socket.hpp"
#include "platform/board_dir.hpp"
#include "tests/support/test_support.hpp"

using namespace adapters;

extern char** environ;

namespace {

constexpr int STOP_WAIT_STEPS = 500;
constexpr auto POLL_STEP = std::chrono::milliseconds(10);

bool has_ended(int pid) {
  int status = 0;
  return waitpid(pid, &status, WNOHANG) == pid;
}

// A port of the loopback address that nothing listens on now; clamd takes it next.
int free_loopback_port() {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  int port = -1;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
    port = ntohs(address.sin_port);
  }
  close(fd);
  return port;
}

std::string clamd_config(const std::string& dir, const std::string& database_dir, int tcp_port) {
  std::string tcp = tcp_port > 0 ? "TCPSocket " + std::to_string(tcp_port) + "\nTCPAddr 127.0.0.1\n" : "";
  return tcp + "LocalSocket " + dir + "/clamd.sock\n"
         "DatabaseDirectory " + database_dir + "\n"
         "TemporaryDirectory " + dir + "\n"
         "LogFile " + dir + "/clamd.log\n"
         "Foreground yes\n";
}

int spawn_clamd(const std::string& config, const std::string& output) {
  std::vector<std::string> words = {CLAMD_PATH, "--config-file=" + config};
  std::vector<char*> argv = argv_of(words);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  if (posix_spawn(&pid, CLAMD_PATH, &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

}  // namespace

std::string eicar_bytes() {
  return std::string("X5O!P%@AP[4\\PZX54(P^)7CC)7}$EICAR") + "-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*";
}

void write_eicar_database(const std::string& dir) {
  write_file(dir + "/eicar.hdb", "44d88612fea8a8f36de82e1278abb02f:68:Eicar-Test\n");
}

bool ClamdProcess::start(const std::string& dir, const std::string& database_dir, int timeout_seconds, bool tcp) {
  stop();
  dir_ = dir;
  socket_path_ = dir + "/clamd.sock";
  int port = tcp ? free_loopback_port() : -1;
  if (tcp && port < 0) return false;
  tcp_address_ = tcp ? "tcp:127.0.0.1:" + std::to_string(port) : "";
  write_file(dir + "/clamd.conf", clamd_config(dir, database_dir, port));
  pid_ = spawn_clamd(dir + "/clamd.conf", dir + "/clamd.out");
  if (pid_ < 0) return false;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (has_ended(pid_)) {
      pid_ = -1;
      return false;
    }
    if (clamd_answers(socket_path_) && (!tcp || clamd_answers(tcp_address_))) return true;
    std::this_thread::sleep_for(POLL_STEP);
  }
  stop();
  return false;
}

void ClamdProcess::stop() {
  if (pid_ < 0) return;
  kill(pid_, SIGTERM);
  for (int step = 0; step < STOP_WAIT_STEPS && !has_ended(pid_); ++step) std::this_thread::sleep_for(POLL_STEP);
  if (kill(pid_, 0) == 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  pid_ = -1;
}

std::string ClamdProcess::log() const { return read_file(dir_ + "/clamd.out"); }

SilentClamd::SilentClamd(const std::string& path) {
  listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  listen(listener_, 16);
  server_ = std::thread([this] { serve(); });
}

SilentClamd::~SilentClamd() {
  stop_ = true;
  server_.join();
  for (int fd : held_) close(fd);
  close(listener_);
}

void SilentClamd::serve() {
  while (!stop_) {
    pollfd wait = {listener_, POLLIN, 0};
    if (poll(&wait, 1, 20) <= 0) continue;
    int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    char command[64] = {};
    pollfd readable = {fd, POLLIN, 0};
    ssize_t got = poll(&readable, 1, 2000) > 0 ? recv(fd, command, sizeof command - 1, 0) : 0;
    if (got > 0 && std::strncmp(command, "zPING", 5) == 0) {
      ++pings_;
      send(fd, "PONG", 5, MSG_NOSIGNAL);
      close(fd);
    } else {
      ++scans_;
      held_.push_back(fd);
    }
  }
}

BoardDirExported::BoardDirExported(const std::string& dir) { setenv(BOARD_DIR_VARIABLE, dir.c_str(), 1); }

BoardDirExported::~BoardDirExported() { unsetenv(BOARD_DIR_VARIABLE); }
