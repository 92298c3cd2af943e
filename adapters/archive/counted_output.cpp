#include "adapters/archive/counted_output.hpp"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>

#include "adapters/common/host_tool.hpp"

namespace adapters {

namespace {

constexpr size_t READ_CHUNK = 64 * 1024;
constexpr int STOP_CHECK_MS = 50;  // how often a quiet pipe looks for an interruption
constexpr long long NS_PER_MS = 1000000;

long long now_ms() {
  timespec now = {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / NS_PER_MS;
}

void close_fd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// Waits until the pipe has bytes or has ended; false at the deadline or an interruption.
bool readable_by(int fd, long long deadline) {
  for (;;) {
    long long left = deadline - now_ms();
    if (left <= 0 || interrupted()) return false;
    pollfd watched = {fd, POLLIN, 0};
    int ready = poll(&watched, 1, static_cast<int>(std::min<long long>(left, STOP_CHECK_MS)));
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return true;  // the read that follows reports it
  }
}

}  // namespace

CountedOutput::~CountedOutput() {
  close_fd(read_fd);
  close_fd(write_fd);
}

bool open_counted_output(CountedOutput& output) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return false;
  output.read_fd = ends[0];
  output.write_fd = ends[1];
  return true;
}

CountEnd count_output(CountedOutput& output, uint64_t limit, long long time_limit_ms) {
  close_fd(output.write_fd);
  long long deadline = now_ms() + time_limit_ms;
  char buffer[READ_CHUNK];
  uint64_t count = 0;
  for (;;) {
    if (!readable_by(output.read_fd, deadline)) return interrupted() ? CountEnd::INTERRUPTED : CountEnd::TIMED_OUT;
    ssize_t got = read(output.read_fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return CountEnd::WITHIN;
    count += static_cast<uint64_t>(got);
    if (count > limit) return CountEnd::OVER;
  }
}

}  // namespace adapters
