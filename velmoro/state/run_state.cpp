#include "velmoro/state/run_state.hpp"

RunState run_state;

void clear_file_state() {
  RunState& s = run_state;
  s.forced_delete = 0;
  s.upload_kept = 0;
  s.upload_moved = 0;
  s.hold_refused = 0;
  s.held_path.clear();
  s.conversion_result = 0;
  s.virus_result = 0;
  s.archive_modified = 0;
  s.final_result = 0;
  s.self_extracting = 0;
  s.virus_found = 0;
  s.target_exists = 0;
  s.gif_lite = 0;
  s.stage_reason.clear();
  s.noted_reasons.clear();
  s.check_not_made = 0;
  // Uploads that no test reaches (COMPRESS.DAT) would otherwise log the previous result.
  s.integrity_result = 0;
}
