#pragma once
// A tool's standard output and error held in memory files while it runs, to be passed on
// to ours afterwards only if its verdict is the one that counts.
#include <cstddef>
#include <string>

namespace adapters {

struct CapturedOutput {
  int out = -1;
  int err = -1;
  CapturedOutput() = default;
  CapturedOutput(const CapturedOutput&) = delete;
  CapturedOutput& operator=(const CapturedOutput&) = delete;
  ~CapturedOutput();
};

// Makes the two memory files; false when the system has none to give.
bool open_captured_output(CapturedOutput& captured);
// The captured standard output in text; false when it holds more than max_bytes or cannot
// be read.
bool read_captured_output(const CapturedOutput& captured, size_t max_bytes, std::string& text);
// Writes what was captured to our standard output and error, in that order, control
// characters other than line feeds escaped.
void pass_on_captured_output(const CapturedOutput& captured);
// The last line holding text in what the tool wrote to standard error, else to standard
// output (only the last few kilobytes are read); "" when it wrote nothing.
std::string last_captured_line(const CapturedOutput& captured);
// The last few kilobytes of what the tool wrote to standard error, as they are.
std::string captured_error_tail(const CapturedOutput& captured);

}  // namespace adapters
