#include "velmoro/tools/dispose.hpp"

#include "common/config.hpp"
#include "platform/dos_path.hpp"
#include "platform/file_ops.hpp"
#include "velmoro/driver/run_state.hpp"
#include "velmoro/tools/redirection.hpp"

int dispose_failed_file(const std::string& name, FileLocation location, int force) {
  if (force == 1) run_state.forced_delete = 1;
  std::string path = location == IN_UPLOAD_DIR ? run_state.upload_dir + name
                                               : config.work_dir + "\\" + name;
  std::string action = lower_ascii(config.failed_action);
  if (action == "a" || force == 1) return delete_file(path) ? 0 : 1;
  if (action != "b") return 1;
  redirect_tool_output();
  copy_file(path, config.failed_dir);
  bool deleted = delete_file(path);
  restore_tool_output();
  return deleted ? 0 : 1;
}
