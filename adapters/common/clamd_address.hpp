#pragma once
// The clamd_socket setting: a local socket ("/var/run/clamav/clamd.ctl") or a TCP address
// ("tcp:HOST:PORT"), read once by the settings and by the scanners.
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

}  // namespace adapters
