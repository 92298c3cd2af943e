#include "velmoro/checks/check_cells.hpp"

#include "common/config.hpp"
#include "common/show_text.hpp"
#include "platform/dos_path.hpp"
#include "platform/screen.hpp"
#include "velmoro/run/console.hpp"
#include "velmoro/run/run_state.hpp"

void show_refusal(const std::string& message) {
  if (!screen_mode()) return;
  show_text(run_state.status_row, REFUSAL_COLUMN, COLOR_LIGHT_GREEN, COLOR_BLACK, 0, message);
  show_text(run_state.status_row, FINAL_FAILED_COLUMN, COLOR_LIGHT_RED, COLOR_BLACK, 0, "FAILED");
  ++run_state.status_row;
  screen_set_cursor(run_state.status_row, 1);
}

bool reports_on() { return lower_ascii(config.mail_reports) == "y"; }

void mark_rejected() {
  run_state.integrity_result = RESULT_REJECTED;
  run_state.virus_result = RESULT_SKIPPED;
  run_state.conversion_result = RESULT_SKIPPED;
  run_state.final_result = RESULT_FAILED;
}
