// Which archiver handles an upload, decided from the extension in its path.
#include "velmoro/archive/archive_kind.hpp"

#include "common/archive_kinds.hpp"
#include "common/config.hpp"
#include "platform/ascii_case.hpp"
#include "velmoro/state/tool_availability.hpp"
#include "velmoro/state/run_state.hpp"

namespace {

bool g_takes_velcheck_rows = false;  // set by identify_velcheck_kinds_too

bool ends_with(const std::string& text, const char* end) {
  std::string tail(end);
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// velcheck names the upload itself, so its own kinds are told by the name's end alone.
int16_t velcheck_kind(const std::string& path) {
  for (const ArchiveKindRow& row : archive_kinds()) {
    if (row.reach == REACH_VELCHECK_ONLY && ends_with(path, row.extension)) return row.kind;
  }
  return KIND_UNKNOWN;
}

}  // namespace

void identify_velcheck_kinds_too(bool on) { g_takes_velcheck_rows = on; }

void identify_archive_kind(std::string& path) {
  path = lower_ascii(path);
  // The empty run's pseudo-entry is no upload, whatever its directory is called.
  if (run_state.archive_kind == KIND_NO_FILES) return;
  run_state.archive_kind = KIND_UNKNOWN;
  // Tested in the table's order over the whole path; the first one found wins. A kind
  // whose tool is configured "none" cannot be handled.
  for (const ArchiveKindRow& row : archive_kinds()) {
    if (row.reach != REACH_VELMORO || row.extension == nullptr) continue;
    if (path.find(row.extension) == std::string::npos) continue;
    bool tool_absent = row.required_tool != nullptr && tool_unavailable(config.*row.required_tool);
    if (!tool_absent) run_state.archive_kind = row.kind;
    return;
  }
  if (g_takes_velcheck_rows) run_state.archive_kind = velcheck_kind(path);
}
