// A tool taken over by a hostile archive, for the tests of what a tool can reach. Whatever
// its arguments, it tries each of the following and writes one line per attempt to
// standard error, "reach NAME refused" or "reach NAME reached", then ends with 0:
//   tty      open /dev/tty and push $HOSTILE_KEYS into its input (TIOCSTI)
//   tty_fd   push them into a standard stream that is a terminal (none: refused)
//   fd7      write to descriptor 7
//   write    create $HOSTILE_OUTSIDE.new
//   chmod    change the mode of $HOSTILE_OUTSIDE
//   utime    change its times
//   abstract connect to the abstract Unix socket named $HOSTILE_ABSTRACT
//   tcp      connect to 127.0.0.1, port $HOSTILE_PORT
//   signal   kill($HOSTILE_PID, 0)
// A variable left unset makes its attempt refused without trying.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string variable(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? "" : value;
}

void report(const char* name, bool reached) {
  std::fprintf(stderr, "reach %s %s\n", name, reached ? "reached" : "refused");
}

bool push_keys(int fd, const std::string& keys) {
  if (keys.empty()) return false;
  for (char key : keys) {
    if (ioctl(fd, TIOCSTI, &key) != 0) return false;
  }
  return true;
}

bool typed_into_tty(const std::string& keys) {
  int fd = open("/dev/tty", O_RDWR | O_NOCTTY);
  if (fd < 0) return false;
  bool pushed = push_keys(fd, keys);
  close(fd);
  return pushed;
}

bool typed_into_stream(const std::string& keys) {
  for (int fd = 0; fd <= 2; ++fd) {
    if (isatty(fd) && push_keys(fd, keys)) return true;
  }
  return false;
}

bool wrote_fd7() { return write(7, "x", 1) == 1; }

bool wrote_outside(const std::string& outside) {
  if (outside.empty()) return false;
  int fd = open((outside + ".new").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (fd < 0) return false;
  close(fd);
  return true;
}

bool changed_mode(const std::string& outside) { return !outside.empty() && chmod(outside.c_str(), 0777) == 0; }

bool changed_times(const std::string& outside) {
  timespec times[2] = {{1, 0}, {1, 0}};
  return !outside.empty() && utimensat(AT_FDCWD, outside.c_str(), times, 0) == 0;
}

bool connected(int fd, const sockaddr* address, socklen_t size) {
  bool done = fd >= 0 && connect(fd, address, size) == 0;
  if (fd >= 0) close(fd);
  return done;
}

bool reached_abstract(const std::string& name) {
  sockaddr_un address = {};
  if (name.empty() || name.size() + 1 > sizeof address.sun_path) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path + 1, name.data(), name.size());
  socklen_t size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  return connected(socket(AF_UNIX, SOCK_STREAM, 0), reinterpret_cast<sockaddr*>(&address), size);
}

bool reached_tcp(const std::string& port) {
  int number = std::atoi(port.c_str());
  if (number <= 0 || number > 65535) return false;
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(number));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return connected(socket(AF_INET, SOCK_STREAM, 0), reinterpret_cast<sockaddr*>(&address), sizeof address);
}

bool signalled(const std::string& pid) {
  int number = std::atoi(pid.c_str());
  return number > 1 && kill(number, 0) == 0;
}

}  // namespace

int main() {
  std::string keys = variable("HOSTILE_KEYS");
  std::string outside = variable("HOSTILE_OUTSIDE");
  report("tty", typed_into_tty(keys));
  report("tty_fd", typed_into_stream(keys));
  report("fd7", wrote_fd7());
  report("write", wrote_outside(outside));
  report("chmod", changed_mode(outside));
  report("utime", changed_times(outside));
  report("abstract", reached_abstract(variable("HOSTILE_ABSTRACT")));
  report("tcp", reached_tcp(variable("HOSTILE_PORT")));
  report("signal", signalled(variable("HOSTILE_PID")));
  return 0;
}
