/*
 * Makes one short exchange with clamd over a local stream socket: connect, send the ping, read the
 * answer, compare. The steps are chained, so the first failure skips the rest, and the socket is
 * closed on either path. Time limits are set before connecting so that they cover the whole
 * exchange.
 */
#include "adapters/common/clamd_socket.hpp"

#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace {

constexpr time_t ANSWER_SECONDS = 3;
// clamd's commands led by 'z' end in a NUL byte, and so does its answer.
constexpr char PING_COMMAND[] = "zPING";
constexpr char PING_ANSWER[] = "PONG";
constexpr size_t MAX_ANSWER = 32;

// A listener that takes the connection but never answers must not hang the scan.
void limit_waiting(int fd) {
  timeval limit = {ANSWER_SECONDS, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

bool connect_to(int fd, const std::string& socket_path) {
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  // The copy includes the ending NUL; it fits because clamd_answers has already refused any path
  // as long as sun_path or longer.
  std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);
  return connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

std::string read_answer(int fd) {
  std::string answer;
  char buffer[MAX_ANSWER];
  // A stream may deliver the answer in pieces, so reading goes on until a NUL, an error, a
  // timeout, the end of the stream or enough bytes.
  while (answer.size() < MAX_ANSWER) {
    ssize_t got = recv(fd, buffer, sizeof buffer, 0);
    if (got <= 0) break;
    answer.append(buffer, static_cast<size_t>(got));
    if (answer.find('\0') != std::string::npos) break;
  }
  return answer.substr(0, answer.find('\0'));
}

}  // namespace

bool clamd_answers(const std::string& socket_path) {
  if (socket_path.empty() || socket_path.size() >= sizeof(sockaddr_un{}.sun_path)) return false;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  limit_waiting(fd);
  // sizeof counts the ending NUL, which clamd needs to see: 6 bytes for "zPING".
  const ssize_t command_size = sizeof PING_COMMAND;
  bool answered = connect_to(fd, socket_path) &&
                  send(fd, PING_COMMAND, sizeof PING_COMMAND, MSG_NOSIGNAL) == command_size &&
                  read_answer(fd) == PING_ANSWER;
  close(fd);
  return answered;
}
