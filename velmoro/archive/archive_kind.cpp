// Which archiver handles an upload, decided from the extension in its path.
#include "velmoro/archive/archive_kind.hpp"

#include "common/config.hpp"
#include "platform/ascii_case.hpp"
#include "velmoro/state/tool_availability.hpp"
#include "velmoro/state/run_state.hpp"

namespace {

struct ExtensionRow {
  const char* extension;
  int16_t kind;
  std::string Config::* tool;  // a kind whose tool is configured "none" cannot be handled
};

// Tested in this order over the whole path; the first one found wins.
const ExtensionRow EXTENSIONS[] = {
    {".zip", KIND_ZIP, &Config::pkzip_path},   {".arj", KIND_ARJ, &Config::arj_path},
    {".lzh", KIND_LZH, &Config::lha_path},     {".pak", KIND_PAK, &Config::pak_path},
    {".sdn", KIND_SDN, &Config::pak_path},     {".zoo", KIND_ZOO, &Config::zoo_path},
    {".arc", KIND_ARC, &Config::pkpak_path},   {".gif", KIND_GIF, nullptr},
    {".td0", KIND_TD0, &Config::tdcheck_path}, {".sqz", KIND_SQZ, &Config::sqz_path},
};

}  // namespace

void identify_archive_kind(std::string& path) {
  path = lower_ascii(path);
  // The empty run's pseudo-entry is no upload, whatever its directory is called.
  if (run_state.archive_kind == KIND_NO_FILES) return;
  run_state.archive_kind = KIND_UNKNOWN;
  for (const ExtensionRow& row : EXTENSIONS) {
    if (path.find(row.extension) == std::string::npos) continue;
    bool tool_absent = row.tool != nullptr && tool_unavailable(config.*row.tool);
    if (!tool_absent) run_state.archive_kind = row.kind;
    return;
  }
}
