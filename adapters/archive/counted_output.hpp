#pragma once
// A tool's standard output through a pipe that we read and count as it comes, to hold a
// tool that writes an archive's members out to the bytes the archive's headers declare.
#include <atomic>
#include <cstdint>

namespace adapters {

struct CountedOutput {
  int read_fd = -1;
  int write_fd = -1;  // goes onto the tool's standard output; ours is closed once it runs
  CountedOutput() = default;
  CountedOutput(const CountedOutput&) = delete;
  CountedOutput& operator=(const CountedOutput&) = delete;
  ~CountedOutput();
};

enum class CountEnd {
  WITHIN,       // the output ended within the limit
  OVER,         // more than the limit came (the rest is not read)
  TIMED_OUT,    // the output had not ended by the time limit
  INTERRUPTED,  // the adapter was interrupted
  STOPPED,      // another thread asked the count to stop
};

// Makes the pipe (both ends closed on exec); false when the system has none to give.
bool open_counted_output(CountedOutput& output);
// Closes our copy of the write end, then reads the output to its end, for at most
// time_limit_ms.
CountEnd count_output(CountedOutput& output, uint64_t limit, long long time_limit_ms);

// A count read on one thread while another learns what the output may hold: the limit may
// be lowered and a stop asked for at any time, each seen within 50 ms or at the
// next bytes; count is the bytes read so far.
struct SharedCount {
  std::atomic<uint64_t> limit{UINT64_MAX};
  std::atomic<bool> stop{false};
  std::atomic<uint64_t> count{0};
};
// As count_output, with the limit and the stop taken from shared.
CountEnd count_shared_output(CountedOutput& output, SharedCount& shared, long long time_limit_ms);

}  // namespace adapters
