#include "velmoro/tools/tool_reason.hpp"

#include "platform/control_escape.hpp"
#include "platform/text_file.hpp"
#include "velmoro/tools/redirection.hpp"

namespace {

// Only the end of a long output is kept while it is read: the reason is its last line.
constexpr size_t TAIL_BYTES = 4096;
constexpr size_t CHUNK_BYTES = 4096;

bool blank(std::string_view line) { return line.find_first_not_of(" \t\r") == std::string_view::npos; }

std::string_view last_line(std::string_view output) {
  while (!output.empty()) {
    size_t end = output.find_last_not_of('\n');
    if (end == std::string_view::npos) return {};
    output = output.substr(0, end + 1);
    size_t start = output.rfind('\n');
    std::string_view line = start == std::string_view::npos ? output : output.substr(start + 1);
    if (!blank(line)) return line;
    output = start == std::string_view::npos ? std::string_view{} : output.substr(0, start);
  }
  return {};
}

std::string cut_to_width(std::string text) {
  if (text.size() <= REASON_WIDTH) return text;
  const std::string cut = REASON_CUT;
  return text.substr(0, REASON_WIDTH - cut.size()) + cut;
}

}  // namespace

std::string reason_in(std::string_view output) {
  std::string_view line = last_line(output);
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
  return cut_to_width(escape_controls(line));
}

std::string last_tool_reason() {
  DosFile* file = file_open(junk_err_path(), "rb");
  if (!file) return "";
  std::string tail;
  char chunk[CHUNK_BYTES];
  for (size_t got; (got = file_read(file, chunk, sizeof chunk)) > 0;) {
    tail.append(chunk, got);
    if (tail.size() > 2 * TAIL_BYTES) tail.erase(0, tail.size() - TAIL_BYTES);
  }
  file_close(file);
  return reason_in(tail);
}
