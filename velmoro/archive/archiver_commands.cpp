#include "velmoro/archive/archiver_commands.hpp"

#include <vector>

#include "common/archive_kinds.hpp"
#include "common/config.hpp"
#include "velmoro/state/run_state.hpp"
#include "velmoro/tools/tool_runner.hpp"
#include "velmoro/tools/work_dir.hpp"

namespace {

constexpr const char* P = ARG_UPLOAD_PATH;
constexpr const char* W = ARG_WORK_DIR;
constexpr const char* W_SLASH = ARG_WORK_DIR_SLASH;

const ArchiverCommand TEST_COMMANDS[] = {
    {KIND_ARJ, RUN_AS_IS, {"t", P}},
    {KIND_LZH, RUN_AS_IS, {"t", "-m", "/n2", P}},
    {KIND_PAK, RUN_AS_IS, {"T", P}},
    {KIND_SDN, RUN_AS_IS, {"T", P}},
    {KIND_ZOO, RUN_AS_IS, {"-test", P}},
    {KIND_ARC, RUN_AS_IS, {"-t", P}},
    {KIND_ZIP, RUN_AS_IS, {"-t", P}},
    {KIND_TD0, RUN_AS_IS, {P}},
    {KIND_SQZ, RUN_IN_SQZ_BRACKET, {"t", P}},
    {KIND_7Z, RUN_AS_IS, {"t", P}},
    {KIND_RAR, RUN_AS_IS, {"t", P}},
    {KIND_TAR, RUN_AS_IS, {"t", P}},
    {KIND_TGZ, RUN_AS_IS, {"t", P}},
    {KIND_TBZ, RUN_AS_IS, {"t", P}},
    {KIND_TXZ, RUN_AS_IS, {"t", P}},
    {KIND_GZ, RUN_AS_IS, {"t", P}},
    {KIND_BZ2, RUN_AS_IS, {"t", P}},
    {KIND_XZ, RUN_AS_IS, {"t", P}},
};

// LHA is tested before it unpacks; a failed test leaves the second row unrun. Nothing
// unpacks an SDN archive, but it is tested, so that it never passes untested.
const ArchiverCommand EXTRACT_COMMANDS[] = {
    {KIND_ARJ, RUN_AS_IS, {"e", "-y", P, W}},
    {KIND_LZH, RUN_AS_IS, {"t", "-m", "/n2", P}},
    {KIND_LZH, RUN_AS_IS, {"e", "/n2", P, W_SLASH}},
    {KIND_PAK, RUN_AS_IS, {"E", "/WA", P, W}},
    {KIND_SDN, RUN_AS_IS, {"T", P}},
    {KIND_ZOO, RUN_IN_WORK_DIR, {"-extract", P}},
    {KIND_ARC, RUN_AS_IS, {P, W}},
    {KIND_ZIP, RUN_AS_IS, {"-o", P, W}},
    {KIND_TD0, RUN_AS_IS, {P}},
    {KIND_SQZ, RUN_IN_SQZ_BRACKET, {"e", P, W_SLASH}},
    {KIND_7Z, RUN_AS_IS, {"x", P, W}},
    {KIND_RAR, RUN_AS_IS, {"x", P, W}},
    {KIND_TAR, RUN_AS_IS, {"x", P, W}},
    {KIND_TGZ, RUN_AS_IS, {"x", P, W}},
    {KIND_TBZ, RUN_AS_IS, {"x", P, W}},
    {KIND_TXZ, RUN_AS_IS, {"x", P, W}},
    {KIND_GZ, RUN_AS_IS, {"x", P, W}},
    {KIND_BZ2, RUN_AS_IS, {"x", P, W}},
    {KIND_XZ, RUN_AS_IS, {"x", P, W}},
};

std::string expand_argument(const std::string& word, const std::string& upload_path) {
  if (word == ARG_UPLOAD_PATH) return upload_path;
  if (word == ARG_WORK_DIR) return config.work_dir;
  if (word == ARG_WORK_DIR_SLASH) return config.work_dir + "\\";
  return word;
}

std::vector<std::string> command_arguments(const ArchiverCommand& command,
                                           const std::string& upload_path) {
  std::vector<std::string> args;
  for (const char* word : command.args) {
    if (word != nullptr) args.push_back(expand_argument(word, upload_path));
  }
  return args;
}

int run_command(const ArchiverCommand& command, const std::string& upload_path) {
  std::vector<std::string> args = command_arguments(command, upload_path);
  if (command.place == RUN_IN_SQZ_BRACKET) return run_sqz(args);
  // ZOO names no target directory, so it runs inside the work directory; the old
  // directory comes back before anything else is done, the error exit included.
  const DosProgram& tester = find_archive_kind(command.kind)->tester;
  if (command.place == RUN_IN_WORK_DIR) enter_work_dir();
  int status = run_tool(config.*tester.directory, args);
  if (command.place == RUN_IN_WORK_DIR) leave_work_dir();
  if (status == -1) report_tool_failure(1, tester.name);
  return status;
}

}  // namespace

std::span<const ArchiverCommand> integrity_test_commands() { return TEST_COMMANDS; }

std::span<const ArchiverCommand> extraction_commands() { return EXTRACT_COMMANDS; }

int run_archiver_commands(std::span<const ArchiverCommand> commands, int16_t kind,
                          const std::string& upload_path) {
  for (const ArchiverCommand& command : commands) {
    if (command.kind != kind) continue;
    int status = run_command(command, upload_path);
    if (status != 0) return status;
  }
  return 0;
}
