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
// A pipe of 1 MiB (the unprivileged most, by default) wakes us a sixteenth as often as the
// usual 64 KiB while a tool decodes a large archive into it.
constexpr int PIPE_BYTES = 1 << 20;
constexpr size_t SPLICE_CHUNK = 1 << 20;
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

// Waits until the pipe has bytes or has ended; false at the deadline, an interruption or
// a stop asked for.
bool readable_by(int fd, long long deadline, const std::atomic<bool>& stop) {
  for (;;) {
    long long left = deadline - now_ms();
    if (left <= 0 || interrupted() || stop.load()) return false;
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
  fcntl(output.write_fd, F_SETPIPE_SZ, PIPE_BYTES);  // a smaller pipe only costs time
  return true;
}

CountEnd count_shared_output(CountedOutput& output, SharedCount& shared, long long time_limit_ms) {
  close_fd(output.write_fd);
  long long deadline = now_ms() + time_limit_ms;
  // The bytes are only counted: moved within the kernel to /dev/null, never copied to us,
  // where the system can; read otherwise.
  int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
  bool splicing = null_fd >= 0;
  char buffer[READ_CHUNK];
  CountEnd end = CountEnd::WITHIN;
  for (;;) {
    if (!readable_by(output.read_fd, deadline, shared.stop)) {
      end = shared.stop.load() ? CountEnd::STOPPED : interrupted() ? CountEnd::INTERRUPTED : CountEnd::TIMED_OUT;
      break;
    }
    ssize_t got = splicing ? splice(output.read_fd, nullptr, null_fd, nullptr, SPLICE_CHUNK, SPLICE_F_NONBLOCK)
                           : read(output.read_fd, buffer, sizeof buffer);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got < 0 && splicing && errno == EINVAL) {
      splicing = false;
      continue;
    }
    if (got <= 0) break;
    if ((shared.count += static_cast<uint64_t>(got)) > shared.limit.load()) {
      end = CountEnd::OVER;
      break;
    }
  }
  if (null_fd >= 0) close(null_fd);
  return end;
}

CountEnd count_output(CountedOutput& output, uint64_t limit, long long time_limit_ms) {
  SharedCount shared;
  shared.limit = limit;
  return count_shared_output(output, shared, time_limit_ms);
}

}  // namespace adapters
