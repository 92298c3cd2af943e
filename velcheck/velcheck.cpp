#include "velcheck/velcheck.hpp"

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>

#include "common/config.hpp"
#include "platform/control_escape.hpp"
#include "platform/dos_path.hpp"
#include "platform/process.hpp"
#include "platform/programs.hpp"
#include "velcheck/content_extension.hpp"
#include "velcheck/dos_name.hpp"
#include "velcheck/plain_file_scan.hpp"
#include "velcheck/private_upload.hpp"
#include "velcheck/upload_description.hpp"
#include "velcheck/call_verdict.hpp"
#include "velmoro/archive/archive_kind.hpp"
#include "velmoro/archive/conversion_journal.hpp"
#include "velmoro/driver/board_lock.hpp"
#include "velmoro/driver/earlier_run.hpp"
#include "velmoro/driver/pipeline.hpp"
#include "velmoro/driver/run.hpp"
#include "velmoro/state/console.hpp"
#include "velmoro/report/upload_report.hpp"
#include "velmoro/state/run_state.hpp"
#include "velmoro/tools/error_exit.hpp"
#include "velmoro/tools/redirection.hpp"
#include "velmoro/tools/tool_runner.hpp"

namespace {

struct Upload {
  std::string path;  // absolute
  std::string dir;   // its directory, absolute
  std::string name;
};

// What the settings hook and the signal handler need of the call under way.
PrivateDir g_private;
bool g_mail = true;
bool g_log = true;
std::string g_upload_path;
char g_stop_message[PATH_MAX + 128] = "";

std::string shown(const std::string& text) { return escape_controls(text); }

bool locate_upload(const std::string& file, Upload& upload, std::string& problem) {
  struct stat info;
  if (lstat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    problem = shown(file) + ": not a regular file";
    return false;
  }
  size_t slash = file.rfind('/');
  std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : file.substr(0, slash));
  char real[PATH_MAX];
  if (realpath(dir.c_str(), real) == nullptr) {
    problem = shown(file) + ": its directory cannot be found";
    return false;
  }
  upload.dir = real;
  upload.name = slash == std::string::npos ? file : file.substr(slash + 1);
  upload.path = (upload.dir == "/" ? "" : upload.dir) + "/" + upload.name;
  return true;
}

// The call's own work directory, junk files, report and conversion journal, so that calls
// on one board run side by side; and the switches that turn off what velmoro.cfg turns on.
void adjust_settings() {
  config.work_dir = g_private.path + "/WORK";
  set_tool_output_dir(g_private.path);
  set_report_file_path(g_private.path + "/" + REPORT_FILE);
  set_conversion_journal_path(g_private.path + "/" + CONVERSION_JOURNAL);
  if (!g_mail) config.mail_reports = "n";
  if (!g_log) set_activity_log_path(g_private.path + "/" + LOG_FILE);
}

// Programs that write the board's shared files (the user list, the mail) run with the
// board to this call alone; the mail program reads the board's report file, which gets
// this call's report first.
bool writes_shared_files(const std::string& path) {
  return path == config.validate_path || path == config.slmail_path;
}

bool g_board_paused = false;

void before_tool(const std::string& path) {
  if (path == config.slmail_path) copy_report_for_mail(g_private.path + "/" + REPORT_FILE, host_path(REPORT_FILE));
  if (writes_shared_files(path)) return;
  board_lock_pause();
  g_board_paused = true;
}

void after_tool(const std::string&) {
  if (!g_board_paused) return;
  g_board_paused = false;
  if (!board_lock_resume()) fail_start("ERROR: Could not lock VELMORO.LCK in the board directory!", "", 3);
}

// A stop signal ends the call at once: velmoro's tool runner has stopped its tool by then,
// the caller's file is still where it was, and the next call removes the private directory.
void on_stop(int) {
  ssize_t ignored = write(STDERR_FILENO, g_stop_message, std::strlen(g_stop_message));
  (void)ignored;
  _exit(VELCHECK_NOT_CHECKED);
}

void catch_stop_signals(const Upload& upload) {
  std::string message = "velcheck: stopped by a signal; " + shown(upload.path) + " was left where it was\n";
  std::snprintf(g_stop_message, sizeof g_stop_message, "%s", message.c_str());
  struct sigaction action = {};
  action.sa_handler = on_stop;
  sigemptyset(&action.sa_mask);
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaction(signal_number, &action, nullptr);
  program_run_set_interrupt_ends(true);
}

void hold_stop_signals() {
  sigset_t stops;
  sigemptyset(&stops);
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&stops, signal_number);
  sigprocmask(SIG_BLOCK, &stops, nullptr);
}

// velmoro's errors end its run by process_exit; for velcheck they mean the check could not
// be made, and the caller's file has not been touched.
void end_unchecked(int) {
  std::string line = "velcheck: the check could not be made; " + shown(g_upload_path) + " was left where it was\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
  release_board_lock();
  close_private_dir(g_private);
  std::_Exit(VELCHECK_NOT_CHECKED);
}

void look_at_work_dir(const CurrentUpload&) { look_at_members(host_path(config.work_dir)); }

CommandLine command_line_for(const std::string& caller) {
  CommandLine line;
  line.mode = 'N';
  line.upload_dir = g_private.upload_dir;
  line.has_user_name = !caller.empty();
  line.whole_user_name = caller;
  line.user_name = caller.substr(0, USER_NAME_MAX);
  return line;
}

VelcheckAnswer not_checked(VelcheckAnswer answer, const std::string& reason) {
  answer.code = VELCHECK_NOT_CHECKED;
  answer.reasons.push_back(reason);
  return answer;
}

}  // namespace

VelcheckAnswer check_upload(const VelcheckRequest& request) {
  VelcheckAnswer answer;
  Upload upload;
  std::string problem;
  if (!locate_upload(request.file, upload, problem)) return not_checked(answer, problem);
  answer.original_name = upload.name;
  answer.final_path = upload.path;
  g_upload_path = upload.path;
  answer.notes = recover_left_private_dirs();
  if (!open_private_dir(g_private, problem)) return not_checked(answer, problem);
  // The stages know a kind by its extension: the content's signature gives the DOS name one.
  std::string dos_name = with_content_extension(dos_name_for(upload.name), upload.path);
  if (!bring_in(upload.path, g_private, dos_name, problem)) {
    close_private_dir(g_private);
    return not_checked(answer, problem);
  }
  g_mail = request.mail;
  g_log = request.log;
  catch_stop_signals(upload);
  console_set_headless(true);
  process_set_exit_hook(end_unchecked);
  board_lock_set_quiet(true);
  take_board_lock(false);
  set_tool_turn_hooks(before_tool, after_tool);
  identify_velcheck_kinds_too(true);
  set_unknown_kind_check(scan_plain_file);
  set_tested_only_scan(scan_tested_file);
  set_work_dir_look(look_at_work_dir);
  earlier_run_set_fresh_work_dir(true);
  int code = run_board(command_line_for(request.caller), adjust_settings);
  set_tool_turn_hooks(nullptr, nullptr);
  identify_velcheck_kinds_too(false);
  set_unknown_kind_check(nullptr);
  set_tested_only_scan(nullptr);
  set_work_dir_look(nullptr);
  release_board_lock();
  process_set_exit_hook({});
  if (code != 0) {
    close_private_dir(g_private);
    return not_checked(answer, "velmoro.cfg could not be read");
  }
  read_outcome(answer);
  answer.description = taken_description();
  answer.members = taken_member_count();
  // From here the verdict is being carried out: a stop signal waits until the call ends,
  // so that the answer and the file's place always agree (SIGKILL leaves it to the next
  // call's recovery).
  hold_stop_signals();
  place_result(answer, {upload.path, upload.dir, upload.name, dos_name}, g_private);
  close_private_dir(g_private);
  return answer;
}
