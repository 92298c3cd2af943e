#include "adapters/common/adapter_info.hpp"

#include <cctype>

#include "adapters/common/settings.hpp"
#include "platform/board_dir.hpp"
#include "platform/program_info.hpp"

namespace adapters {

namespace {

// Where the package installs the adapters, for the help's example.
constexpr const char* INSTALLED_TOOLS_DIR = "/usr/lib/velmoro/tools/";

// The usage lines' placeholders and the board's paths the example shows in their place.
struct Placeholder {
  const char* word;
  const char* example;
};

// Relative to the board's directory, where the example starts it.
const Placeholder EXAMPLE_VALUES[] = {
    {"<archive>", "UPLOADS/GAME.ZIP"}, {"<target>", "WORK"},     {"<files>", "WORK/*.*"},
    {"<comment>", "COMMENT.DAT"},      {"DIR\\*.*", "WORK\\*.*"}, {"PICTURE", "UPLOADS/LOGO.GIF"},
    {"USER NAME", "JOHN DOE"},
};

}  // namespace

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

std::string gnu_usage(const std::string& file, const std::string& usage) {
  std::string text;
  size_t start = 0;
  while (start < usage.size()) {
    size_t end = usage.find('\n', start);
    if (end == std::string::npos) end = usage.size();
    std::string form = usage.substr(start, end - start);
    size_t first = form.find_first_not_of(' ');
    if (first != std::string::npos) text += (text.empty() ? "Usage: " : "  or:  ") + form.substr(first) + "\n";
    start = end + 1;
  }
  return text + "  or:  " + file + " --help\n  or:  " + file + " --version\n";
}

std::string example_line(const std::string& usage) {
  std::string line = usage.substr(0, usage.find('\n'));
  for (const Placeholder& row : EXAMPLE_VALUES) {
    size_t at = line.find(row.word);
    if (at != std::string::npos) line.replace(at, std::string(row.word).size(), row.example);
  }
  return line;
}

bool answer_info_request(int argc, char** argv, const std::string& name, const std::string& usage) {
  std::string file = adapter_file_name(name);
  std::string help = gnu_usage(file, usage) + "\n" + file + " stands in for the DOS program " +
                     name + " that velmoro runs.\n"
                     "It takes the command lines above (words matched ignoring case, DOS paths\n"
                     "allowed), does the work with the Debian tools and ends with the DOS\n"
                     "program's exit code; messages go to standard error.\n\n"
                     "Options (only as the sole argument):\n"
                     "  --help       show this help and exit\n"
                     "  --version    show the version and exit\n\n"
                     "Settings, the first file found: adapters.ini in the board's directory\n"
                     "($" + std::string(BOARD_DIR_VARIABLE) + ", else the current directory), " +
                     SYSTEM_SETTINGS_PATH + ",\n" + "then " + program_settings_path() + ".\n\n" +
                     "Example, by hand in the board's directory as velmoro runs it:\n"
                     "  cd /srv/bbs && " + INSTALLED_TOOLS_DIR + example_line(usage) + "\n\n" +
                     "See velmoro-adapters(7).\n";
  return print_program_info(argc, argv, {file + " (velmoro)", "", help});
}
}  // namespace adapters
