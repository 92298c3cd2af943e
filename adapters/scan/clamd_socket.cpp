#include "adapters/scan/clamd_socket.hpp"

#include <netdb.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "adapters/common/clamd_address.hpp"

namespace adapters {

namespace {

constexpr time_t ANSWER_SECONDS = 3;
// clamd's commands led by 'z' end in a NUL byte, and so does its answer.
constexpr char PING_COMMAND[] = "zPING";
constexpr char PING_ANSWER[] = "PONG";
constexpr size_t MAX_ANSWER = 32;
// A listener that takes the connection but never answers must not hang the scan; on
// Linux the send limit also bounds connect.
void limit_waiting(int fd) {
  timeval limit = {ANSWER_SECONDS, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

int connect_local(const std::string& socket_path) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  limit_waiting(fd);
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

int connect_tcp(const std::string& host, const std::string& port) {
  addrinfo hints = {};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) return -1;
  int fd = -1;
  for (addrinfo* at = found; at != nullptr && fd < 0; at = at->ai_next) {
    fd = socket(at->ai_family, at->ai_socktype | SOCK_CLOEXEC, at->ai_protocol);
    if (fd < 0) continue;
    limit_waiting(fd);
    if (connect(fd, at->ai_addr, at->ai_addrlen) != 0) {
      close(fd);
      fd = -1;
    }
  }
  freeaddrinfo(found);
  return fd;
}

std::string read_answer(int fd) {
  std::string answer;
  char buffer[MAX_ANSWER];
  while (answer.size() < MAX_ANSWER) {
    ssize_t got = recv(fd, buffer, sizeof buffer, 0);
    if (got <= 0) break;
    answer.append(buffer, static_cast<size_t>(got));
    if (answer.find('\0') != std::string::npos) break;
  }
  return answer.substr(0, answer.find('\0'));
}

}  // namespace

bool clamd_answers(const std::string& setting) {
  ClamdAddress address;
  if (!parse_clamd_address(setting, address)) return false;
  int fd = address.tcp ? connect_tcp(address.host, address.port) : connect_local(address.socket_path);
  if (fd < 0) return false;
  const ssize_t command_size = sizeof PING_COMMAND;
  bool answered = send(fd, PING_COMMAND, sizeof PING_COMMAND, MSG_NOSIGNAL) == command_size &&
                  read_answer(fd) == PING_ANSWER;
  close(fd);
  return answered;
}

}  // namespace adapters
