#include "adapters/scan/clamd_socket.hpp"

#include <netdb.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace adapters {

namespace {

constexpr time_t ANSWER_SECONDS = 3;
// clamd's commands led by 'z' end in a NUL byte, and so does its answer.
constexpr char PING_COMMAND[] = "zPING";
constexpr char PING_ANSWER[] = "PONG";
constexpr size_t MAX_ANSWER = 32;
constexpr const char* TCP_PREFIX = "tcp:";
constexpr size_t MAX_HOST = 253;  // the longest DNS name
constexpr long MAX_PORT = 65535;

// A listener that takes the connection but never answers must not hang the scan; on
// Linux the send limit also bounds connect.
void limit_waiting(int fd) {
  timeval limit = {ANSWER_SECONDS, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

bool valid_port(const std::string& text) {
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  long port = std::strtol(text.c_str(), nullptr, 10);
  return port >= 1 && port <= MAX_PORT;
}

// Letters, digits, '.', '-' and ':' only: the host also goes into clamdscan's
// configuration file, where a blank or a line end would start another setting.
bool valid_host(const std::string& host) {
  if (host.empty() || host.size() > MAX_HOST) return false;
  for (unsigned char ch : host) {
    bool allowed = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
                   ch == '.' || ch == '-' || ch == ':';
    if (!allowed) return false;
  }
  return true;
}

bool parse_tcp(const std::string& rest, ClamdAddress& address) {
  size_t colon = rest.rfind(':');
  if (colon == std::string::npos) return false;
  std::string host = rest.substr(0, colon);
  std::string port = rest.substr(colon + 1);
  bool bracketed = host.size() >= 2 && host.front() == '[' && host.back() == ']';
  if (bracketed) host = host.substr(1, host.size() - 2);
  // An IPv6 address holds colons, so it must come in brackets to be told from the port.
  if (!bracketed && host.find(':') != std::string::npos) return false;
  if (!valid_host(host) || !valid_port(port)) return false;
  address = ClamdAddress{true, "", host, port};
  return true;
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

bool parse_clamd_address(const std::string& setting, ClamdAddress& address) {
  if (setting.rfind(TCP_PREFIX, 0) == 0) return parse_tcp(setting.substr(std::strlen(TCP_PREFIX)), address);
  if (setting.empty() || setting[0] != '/' || setting.size() >= sizeof(sockaddr_un{}.sun_path)) return false;
  address = ClamdAddress{false, setting, "", ""};
  return true;
}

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
