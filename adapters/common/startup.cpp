#include "adapters/common/startup.hpp"

#include "adapters/common/messages.hpp"
#include "adapters/common/settings.hpp"

void start_adapter(const char* name) {
  set_program_name(name);
  load_adapter_settings(adapter_settings_path());
}
