#include "velmoro/archive/packer_commands.hpp"

#include "platform/ascii_case.hpp"
#include "velmoro/state/run_state.hpp"
#include "velmoro/tools/tool_runner.hpp"
#include "velmoro/tools/work_dir.hpp"

namespace {

const PackerCommand PACKERS[] = {
    {KIND_ARJ, ".ARJ", &Config::arj_path, "ARJ.EXE", {"a", "-y", "-e"}, nullptr, false, false},
    {KIND_LZH, ".LZH", &Config::lha_path, "LHA.EXE", {"a", "/n2"}, nullptr, false, false},
    {KIND_PAK, ".PAK", &Config::pak_path, "PAK.EXE", {"A"}, nullptr, false, false},
    {KIND_ZOO, ".ZOO", &Config::zoo_path, "ZOO.EXE", {"-add"}, nullptr, true, false},
    {KIND_ARC, ".ARC", &Config::pkpak_path, "PKPAK.EXE", {}, nullptr, false, false},
    {KIND_ZIP, ".ZIP", &Config::pkzip_path, "PKZIP.EXE", {"-ex"}, "-!", false, false},
    {KIND_SQZ, ".SQZ", &Config::sqz_path, "SQZ.EXE", {"a"}, nullptr, false, true},
};

// ZOO cannot be told where the members lie, so it packs the current directory.
constexpr const char* ALL_IN_CURRENT_DIR = "*.*";

bool verify_wanted() { return lower_ascii(config.zip_auth_verify) == "y"; }

}  // namespace

const PackerCommand* find_packer(int16_t kind) {
  for (const PackerCommand& packer : PACKERS) {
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
