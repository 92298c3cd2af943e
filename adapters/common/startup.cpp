/*
 * Prepares an adapter before its own work, since adapter_settings holds only built-in defaults
 * until this has run.
 */
#include "adapters/common/startup.hpp"

#include <cstdlib>

#include "adapters/common/adapter_info.hpp"
#include "adapters/common/messages.hpp"
#include "adapters/common/settings.hpp"

namespace adapters {

void start_adapter(const char* name, int argc, char** argv, const char* usage) {
  if (answer_info_request(argc, argv, name, usage)) std::exit(0);
  // Set before the settings load, which can already report bad lines.
  set_program_name(name);
  load_adapter_settings(adapter_settings_path());
}

}  // namespace adapters
