#pragma once
// Where the scanners find a running clamd: a local socket ("/var/run/clamav/clamd.ctl")
// or a TCP address ("tcp:HOST:PORT", so that several boards share one clamd), and
// asking it whether it answers.
#include <string>

namespace adapters {

struct ClamdAddress {
  bool tcp = false;
  std::string socket_path;  // the local socket, when not tcp
  std::string host;         // the TCP host: a name, an IPv4 address or an IPv6 one without brackets
  std::string port;         // the TCP port, 1 to 65535, in decimal
};

// Reads a clamd_socket setting: an absolute socket path short enough for a socket, or
// "tcp:HOST:PORT" (an IPv6 HOST in brackets). False for anything else, "" included.
bool parse_clamd_address(const std::string& setting, ClamdAddress& address);
// True when a clamd listens at the setting's address and answers PING with PONG within a
// few seconds; false for an empty or bad setting, or no answer.
bool clamd_answers(const std::string& setting);

}  // namespace adapters
