#include "velmoro/archive/packer_commands.hpp"

#include <algorithm>
#include <iterator>

#include "common/archive_kinds.hpp"
#include "common/config.hpp"
#include "platform/ascii_case.hpp"
#include "velmoro/state/run_state.hpp"
#include "velmoro/tools/tool_runner.hpp"
#include "velmoro/tools/work_dir.hpp"

namespace {

// What each packer is told besides the archive and the files.
struct PackerOptions {
  int16_t kind;
  const char* leading[MAX_PACKER_LEADING_ARGS];
  const char* verify_switch;
  bool packs_in_work_dir;
  bool in_sqz_bracket;
};

const PackerOptions PACKER_OPTIONS[] = {
    {KIND_ARJ, {"a", "-y", "-e"}, nullptr, false, false},
    {KIND_LZH, {"a", "/n2"}, nullptr, false, false},
    {KIND_PAK, {"A"}, nullptr, false, false},
    {KIND_ZOO, {"-add"}, nullptr, true, false},
    {KIND_ARC, {}, nullptr, false, false},
    {KIND_ZIP, {"-ex"}, "-!", false, false},
    {KIND_SQZ, {"a"}, nullptr, false, true},
};

PackerCommand joined_packer(const PackerOptions& options) {
  const ArchiveKindRow& row = *find_archive_kind(options.kind);
  PackerCommand packer = {options.kind, row.target_extension, row.packer.directory,
                          row.packer.name, {}, options.verify_switch,
                          options.packs_in_work_dir, options.in_sqz_bracket};
  std::copy(std::begin(options.leading), std::end(options.leading), packer.leading);
  return packer;
}

// Each packing kind's row joined with its options, once.
const std::vector<PackerCommand>& packers() {
  static const std::vector<PackerCommand> PACKERS = [] {
    std::vector<PackerCommand> joined;
    for (const PackerOptions& options : PACKER_OPTIONS) joined.push_back(joined_packer(options));
    return joined;
  }();
  return PACKERS;
}

// ZOO cannot be told where the members lie, so it packs the current directory.
constexpr const char* ALL_IN_CURRENT_DIR = "*.*";

bool verify_wanted() { return lower_ascii(config.zip_auth_verify) == "y"; }

}  // namespace

const PackerCommand* find_packer(int16_t kind) {
  for (const PackerCommand& packer : packers()) {
    if (packer.kind == kind) return &packer;
  }
  return nullptr;
}

std::vector<std::string> packer_arguments(const PackerCommand& packer, const std::string& archive,
                                          const std::string& files) {
  std::vector<std::string> args;
  for (const char* word : packer.leading) {
    if (word) args.push_back(word);
  }
  if (packer.verify_switch && verify_wanted()) args.push_back(packer.verify_switch);
  args.push_back(archive);
  args.push_back(files);
  return args;
}

int run_packer(const PackerCommand& packer, const std::string& archive, const std::string& files,
               bool from_work_dir) {
  bool inside = from_work_dir && packer.packs_in_work_dir;
  std::vector<std::string> args = packer_arguments(packer, archive, inside ? ALL_IN_CURRENT_DIR : files);
  if (packer.in_sqz_bracket) return run_sqz(args);
  if (inside) enter_work_dir();
  int status = run_tool(config.*packer.program, args);
  // Back in the board's directory before anything is logged or reported there.
  if (inside) leave_work_dir();
  return status;
}
