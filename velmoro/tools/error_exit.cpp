#include "velmoro/tools/error_exit.hpp"

#include <cstdio>

#include "common/show_text.hpp"
#include "platform/control_escape.hpp"
#include "platform/process.hpp"
#include "platform/screen.hpp"
#include "platform/text_file.hpp"
#include "velmoro/state/console.hpp"
#include "velmoro/state/run_state.hpp"
#include "velmoro/tools/redirection.hpp"
#include "velmoro/tools/work_dir.hpp"

namespace {

std::string g_log_path = LOG_FILE;  // set by set_activity_log_path

void remove_work_dir_for_error() {
  // A directory this run did not make or take is never cleared: it may be the board's.
  if (!work_dir_exists() || !work_dir_is_ours()) return;
  clear_work_dir();
  if (!remove_work_dir()) {
    show_error_lines("ERROR: Could not remove temporary directory!", "", 3);
    log_error_line("ERROR: Could not remove temporary directory!");
    fatal_exit(1);
  }
}

void reset_error_screen() {
  screen_set_visible_page(0);
  screen_set_active_page(0);
  if (screen_mode() && run_state.output_redirected == 1) restore_tool_output();
  screen_clear();
}

void draw_error_lines(const std::string& message, const std::string& second_line,
                      int cursor_row) {
  show_text(1, 1, COLOR_LIGHT_RED, COLOR_BLACK, 1, message);
  if (!second_line.empty()) show_text(2, 1, COLOR_WHITE, COLOR_BLACK, 0, second_line);
  screen_set_cursor(cursor_row, 1);
}

}  // namespace

const std::string& activity_log_path() { return g_log_path; }

void set_activity_log_path(const std::string& dos_path) { g_log_path = dos_path; }

void say_on_standard_error(const std::string& text) {
  if (screen_draws_on_standard_error()) return;
  std::string line = "velmoro: " + escape_controls(text) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

void show_error_lines(const std::string& message, const std::string& second_line,
                      int cursor_row) {
  // Before anything else that may fail: the log may be what cannot be opened.
  say_on_standard_error(second_line.empty() ? message : message + " " + second_line);
  draw_error_lines(message, second_line, cursor_row);
}

void prepare_error_screen() {
  reset_error_screen();
  // A failure inside the clean-up calls back here; it must not start the clean-up over.
  // Before the configuration is read the work directory is not this run's to remove.
  if (run_state.cleaning_up || !run_state.config_loaded) return;
  run_state.cleaning_up = true;
  remove_work_dir_for_error();
  run_state.cleaning_up = false;
}

void log_error_line(const std::string& text) {
  DosFile* log = file_open(activity_log_path(), "at");
  if (!log) {
    prepare_error_screen();
    show_error_lines("ERROR: Log file open failed!", "Internal error!", 4);
    fatal_exit(1);
  }
  // An error line may name an upload; whatever it holds, it stays one line.
  bool written = file_write(log, escape_controls(text) + "\n");
  // A line the log cannot take still reaches the operator.
  if (!file_close(log) || !written) std::fputs((escape_controls(text) + "\n").c_str(), stderr);
}

void fatal_exit(int code) {
  closing_pause(4);
  file_close_all();
  process_exit(code);
}

void fail_run(const RunError& error) {
  prepare_error_screen();
  show_error_lines(error.message, error.second_line, error.cursor_row);
  if (error.log == ErrorLog::THE_MESSAGE) log_error_line(error.message);
  if (error.log == ErrorLog::OWN_TEXT) log_error_line(error.log_text);
  fatal_exit(1);
}

void fail_run(const std::string& message, const std::string& second_line, int cursor_row) {
  fail_run(RunError{message.c_str(), second_line.c_str(), cursor_row});
}

void fail_start(const std::string& message, const std::string& second_line, int cursor_row) {
  prepare_error_screen();
  show_error_lines(message, second_line, cursor_row);
  log_error_line(message);
  process_exit(1);
}

void refuse_start(const std::string& message, const std::string& second_line,
                  const std::string& log_text) {
  // The refused work directory may be the board's: no clean-up goes near it.
  reset_error_screen();
  say_on_standard_error(log_text);
  draw_error_lines(message, second_line, 4);
  log_error_line(log_text);
  process_exit(1);
}
