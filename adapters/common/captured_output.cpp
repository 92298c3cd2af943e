#include "adapters/common/captured_output.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/write_all.hpp"
#include "platform/control_escape.hpp"

namespace adapters {

namespace {

constexpr size_t PASS_ON_CHUNK = 64 * 1024;
constexpr off_t LAST_LINE_TAIL = 4096;
constexpr int MAX_JOINED_LINES = 3;

// The tool's lines may quote member names: their control characters are escaped, the
// line ends kept.
void pass_on(int from, int to) {
  char buffer[PASS_ON_CHUNK];
  off_t offset = 0;
  for (;;) {
    ssize_t got = pread(from, buffer, sizeof buffer, offset);
    if (got <= 0) return;
    if (!write_all(to, escape_controls_keeping_lines(std::string_view(buffer, static_cast<size_t>(got))))) return;
    offset += got;
  }
}

size_t line_start(const std::string& text, size_t at) {
  size_t newline = text.find_last_of('\n', at);
  return newline == std::string::npos ? 0 : newline + 1;
}

std::string tail_of(int fd) {
  off_t end = lseek(fd, 0, SEEK_END);
  if (end <= 0) return "";
  off_t from = end > LAST_LINE_TAIL ? end - LAST_LINE_TAIL : 0;
  char buffer[LAST_LINE_TAIL];
  ssize_t got = pread(fd, buffer, static_cast<size_t>(end - from), from);
  if (got <= 0) return "";
  return std::string(buffer, static_cast<size_t>(got));
}

std::string last_line_of(int fd) {
  std::string tail = tail_of(fd);
  size_t last = tail.find_last_not_of(" \t\r\n");
  if (last == std::string::npos) return "";
  size_t start = line_start(tail, last);
  // An indented line goes on from the one above it (unzip's warnings take two lines).
  for (int joined = 0; joined < MAX_JOINED_LINES && start > 1 && (tail[start] == ' ' || tail[start] == '\t'); ++joined) {
    start = line_start(tail, start - 2);
  }
  // Tools pad their columns: a run of blanks is one blank here, and so is a line end.
  std::string line;
  for (size_t at = start; at <= last; ++at) {
    bool blank = tail[at] == ' ' || tail[at] == '\t' || tail[at] == '\n' || tail[at] == '\r';
    if (!blank) {
      line += tail[at];
    } else if (!line.empty() && line.back() != ' ') {
      line += ' ';
    }
  }
  return line;
}

}  // namespace

CapturedOutput::~CapturedOutput() {
  if (out >= 0) close(out);
  if (err >= 0) close(err);
}

bool open_captured_output(CapturedOutput& captured) {
  captured.out = memfd_create("tool-output", MFD_CLOEXEC);
  captured.err = memfd_create("tool-errors", MFD_CLOEXEC);
  return captured.out >= 0 && captured.err >= 0;
}

bool read_captured_output(const CapturedOutput& captured, size_t max_bytes, std::string& text) {
  text.clear();
  char buffer[PASS_ON_CHUNK];
  for (;;) {
    ssize_t got = pread(captured.out, buffer, sizeof buffer, static_cast<off_t>(text.size()));
    if (got == 0) return true;
    if (got < 0 || text.size() + static_cast<size_t>(got) > max_bytes) return false;
    text.append(buffer, static_cast<size_t>(got));
  }
}

std::string captured_error_tail(const CapturedOutput& captured) { return tail_of(captured.err); }

std::string last_captured_line(const CapturedOutput& captured) {
  std::string line = last_line_of(captured.err);
  return line.empty() ? last_line_of(captured.out) : line;
}

void pass_on_captured_output(const CapturedOutput& captured) {
  std::fflush(stdout);
  pass_on(captured.out, STDOUT_FILENO);
  std::fflush(stderr);
  pass_on(captured.err, STDERR_FILENO);
}

}  // namespace adapters
