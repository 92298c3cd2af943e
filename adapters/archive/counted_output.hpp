#pragma once
// A tool's standard output through a pipe that we read and count as it comes, to hold a
// tool that writes an archive's members out to the bytes the archive's headers declare.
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
};

// Makes the pipe (both ends closed on exec); false when the system has none to give.
bool open_counted_output(CountedOutput& output);
// Closes our copy of the write end, then reads the output to its end, for at most
// time_limit_ms.
CountEnd count_output(CountedOutput& output, uint64_t limit, long long time_limit_ms);

}  // namespace adapters
