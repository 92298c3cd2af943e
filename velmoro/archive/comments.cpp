#include "velmoro/archive/comments.hpp"

#include "common/archive_kinds.hpp"
#include "common/config.hpp"
#include "velmoro/archive/base_name.hpp"
#include "velmoro/archive/packer_commands.hpp"
#include "velmoro/report/report_stages.hpp"
#include "velmoro/state/console.hpp"
#include "velmoro/state/run_state.hpp"
#include "velmoro/report/upload_report.hpp"
#include "velmoro/tools/redirection.hpp"
#include "velmoro/tools/tool_runner.hpp"

namespace {

// The argument word that stands for the archive to comment.
constexpr const char* ARG_ARCHIVE = "<archive>";
constexpr int MAX_COMMENT_ARGS = 4;

struct CommentCommand {
  int16_t format;                  // the ArchiveKind of the archive commented
  const char* comment_mode;        // "a" strips, "b" replaces with comment.dat
  std::string Config::* program;
  const char* tool_name;
  const char* args[MAX_COMMENT_ARGS];  // unused slots nullptr
};

const CommentCommand COMMENT_COMMANDS[] = {
    {KIND_ZIP, "b", &Config::recom_path, "RECOM.EXE", {"-s comment.dat", ARG_ARCHIVE}},
    {KIND_ZIP, "a", &Config::recom_path, "RECOM.EXE", {ARG_ARCHIVE}},
    {KIND_ARJ, "b", &Config::arj_path, "ARJ.EXE", {"c", "-y", ARG_ARCHIVE, "-zcomment.dat"}},
    {KIND_ARJ, "a", &Config::arj_path, "ARJ.EXE", {"c", "-y", ARG_ARCHIVE, "-zNUL"}},
};

struct CommentTarget {
  std::string archive;
  int16_t format = 0;
};

// Without conversion the upload itself is commented, or the archive it was re-packed into
// when its members changed; otherwise the archive it was converted to.
bool choose_comment_target(const std::string& path, const std::string& name,
                           CommentTarget& target) {
  if (config.conversion_letter == std::string(1, NO_CONVERSION_LETTER)) {
    const PackerCommand* own = find_packer(run_state.archive_kind);
    bool repacked = run_state.archive_modified == 1 && own;
    target = {repacked ? run_state.upload_dir + base_name(name) + own->extension : path,
              run_state.archive_kind};
    return true;
  }
  if (config.conversion_letter.size() != 1) return false;
  const ArchiveKindRow* converted = find_conversion_target(config.conversion_letter[0]);
  if (!converted) return false;
  target = {run_state.upload_dir + base_name(name) + converted->target_extension, converted->kind};
  return true;
}

const CommentCommand* find_comment_command(int16_t format) {
  for (const CommentCommand& command : COMMENT_COMMANDS) {
    if (command.format == format && config.comment_mode == command.comment_mode) return &command;
  }
  return nullptr;
}

std::vector<std::string> comment_arguments(const CommentCommand& command,
                                           const std::string& archive) {
  std::vector<std::string> args;
  for (const char* word : command.args) {
    if (word) args.push_back(word == std::string(ARG_ARCHIVE) ? archive : word);
  }
  return args;
}

}  // namespace

void process_comments(const std::string& path, const std::string& name) {
  CommentTarget target;
  if (!choose_comment_target(path, name, target)) return;
  const CommentCommand* command = find_comment_command(target.format);
  if (!command) return;
  show_progress("Adding comment to archive...");
  int status;
  {
    ToolOutputScope tool_output;
    status = run_tool_or_fail(config.*command->program, comment_arguments(*command, target.archive),
                              command->tool_name);
  }
  if (reports_on()) report_stage(STAGE_COMMENT, status);
  show_progress("Comment addition done.");
}
