#include "velsetup/config_file.hpp"

#include "common/config.hpp"
#include "velsetup/setup_screen.hpp"

DosFile* setup_config_file = nullptr;

void save_config() {
  if (setup_config_file) write_config(setup_config_file, config);
  show_message_screen({{4, ATTR_WHITE, "Configuration saved!"}}, 6);
}
