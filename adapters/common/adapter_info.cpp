#include "adapters/common/adapter_info.hpp"

#include <cctype>

#include "adapters/common/settings.hpp"
#include "platform/board_dir.hpp"
#include "platform/program_info.hpp"

namespace adapters {

std::string adapter_file_name(const std::string& name) {
  std::string file;
  for (char ch : name) file += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return file + ".exe";
}

std::string forms_usage(const std::string& name, std::span<const CommandForm> forms) {
  std::string usage;
  for (const CommandForm& form : forms) {
    usage += adapter_file_name(name);
    for (const char* word : form.words) {
      if (word) usage += std::string(" ") + word;
    }
    usage += "\n";
  }
  return usage;
}

bool answer_info_request(int argc, char** argv, const std::string& name, const std::string& usage) {
  std::string file = adapter_file_name(name);
  std::string help = "Usage:\n" + usage + "\n" + file + " stands in for the DOS program " + name +
                     " that velmoro runs.\n"
                     "It takes the command lines above (words matched ignoring case, DOS paths\n"
                     "allowed), does the work with the Debian tools and ends with the DOS\n"
                     "program's exit code; messages go to standard error.\n\n"
                     "Settings, the first file found: adapters.ini in the board's directory\n"
                     "($" + std::string(BOARD_DIR_VARIABLE) + ", else the current directory), " +
                     SYSTEM_SETTINGS_PATH + ",\n" + "then " + program_settings_path() + ".\n" +
                     "See velmoro-adapters(7).\n";
  return print_program_info(argc, argv, file + " (velmoro)", help);
}

}  // namespace adapters
