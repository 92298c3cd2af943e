#include "velmoro/driver/earlier_run.hpp"

#include <algorithm>
#include <string>

#include "common/config.hpp"
#include "platform/dos_path.hpp"
#include "platform/own_temporaries.hpp"
#include "platform/tool_marking.hpp"
#include "velmoro/archive/conversion_recovery.hpp"
#include "velmoro/state/run_state.hpp"
#include "velmoro/tools/error_exit.hpp"

namespace {

bool g_fresh_work_dir = false;  // set by earlier_run_set_fresh_work_dir

// A tool left running goes on writing into the work directory this run is about to use.
void stop_earlier_tools(const std::string& mark) {
  int stopped = stop_marked_tools(mark, TOOL_STOP_WAIT_MS);
  if (stopped < 0) fail_start("ERROR: A tool of an earlier run could not be stopped!", "", 3);
  if (stopped > 0) {
    log_error_line("Stopped " + std::to_string(stopped) +
                   " tool process(es) that an earlier run left running.");
  }
}

// A killed packer or rewrite leaves its temporary beside its target; only names of our own
// prefix go, never an upload's or the board's.
void remove_earlier_temporaries() {
  int removed = 0;
  for (const std::string& dir : {host_path(run_state.upload_dir), std::string(".")}) {
    removed += std::max(remove_own_temporaries(dir), 0);
  }
  if (removed > 0) {
    log_error_line("Removed " + std::to_string(removed) + " temporary file(s) that an earlier run left.");
  }
}

}  // namespace

void earlier_run_set_fresh_work_dir(bool fresh) { g_fresh_work_dir = fresh; }

void settle_earlier_run() {
  std::string mark = host_path(config.work_dir);
  if (!g_fresh_work_dir) stop_earlier_tools(mark);
  mark_started_tools(mark);
  settle_earlier_conversion();
  remove_earlier_temporaries();
}
