#include "adapters/common/clamd_address.hpp"

#include <sys/un.h>

#include <cstdlib>
#include <cstring>

namespace adapters {

namespace {

constexpr const char* TCP_PREFIX = "tcp:";
constexpr size_t MAX_HOST = 253;  // the longest DNS name
constexpr long MAX_PORT = 65535;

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

}  // namespace

bool parse_clamd_address(const std::string& setting, ClamdAddress& address) {
  if (setting.rfind(TCP_PREFIX, 0) == 0) return parse_tcp(setting.substr(std::strlen(TCP_PREFIX)), address);
  if (setting.empty() || setting[0] != '/' || setting.size() >= sizeof(sockaddr_un{}.sun_path)) return false;
  address = ClamdAddress{false, setting, "", ""};
  return true;
}

}  // namespace adapters
