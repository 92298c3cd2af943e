// Fuzzes the velmoro.cfg reader, as velmoro and as velsetup read it.
#include <cstddef>
#include <cstdint>

#include "common/config.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  Config settings;
  set_velmoro_defaults(settings);
  parse_config_text(text, READ_FOR_VELMORO, settings);
  set_velsetup_defaults(settings);
  parse_config_text(text, READ_FOR_VELSETUP, settings);
  format_config_text(settings);
  return 0;
}
