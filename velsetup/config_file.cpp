#include "velsetup/config_file.hpp"

#include <string>

#include "common/config.hpp"
#include "platform/dos_path.hpp"
#include "platform/replace_file.hpp"
#include "velsetup/setup_screen.hpp"

namespace {

// The file's bytes as a DOS text file holds them: each line ended by CR LF.
std::string dos_text(const std::string& text) {
  std::string bytes;
  for (char ch : text) bytes += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  return bytes;
}

}  // namespace

bool save_config() {
  std::string problem;
  if (!replace_file(host_path(SETUP_CONFIG_NAME), dos_text(format_config_text(config)), problem)) {
    show_message_screen({{4, ATTR_ERROR, "ERROR: Saving of VELMORO.CFG failed!"},
                         {5, ATTR_WHITE, "The file is as it was before."}},
                        7);
    return false;
  }
  show_message_screen({{4, ATTR_WHITE, "Configuration saved!"}}, 6);
  return true;
}

bool config_file_writable() { return can_replace_file(host_path(SETUP_CONFIG_NAME)); }
