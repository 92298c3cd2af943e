#include "platform/read_only_view.hpp"

#include <unistd.h>

namespace {

const char* const VIEW_SETUP[] = {
    "--unshare-user", "--unshare-ipc", "--unshare-pid", "--unshare-net", "--unshare-uts", "--unshare-cgroup-try",
    "--die-with-parent", "--new-session", "--ro-bind", "/", "/", "--dev", "/dev", "--proc", "/proc",
};

}  // namespace

bool read_only_view_installed() { return access(READ_ONLY_VIEW_PROGRAM, X_OK) == 0; }

std::vector<std::string> read_only_view_words(const std::string& writable_dir, const std::string& work_dir,
                                              const std::string& program, const std::vector<std::string>& argv) {
  std::vector<std::string> words = {READ_ONLY_VIEW_PROGRAM};
  words.insert(words.end(), std::begin(VIEW_SETUP), std::end(VIEW_SETUP));
  if (!writable_dir.empty()) words.insert(words.end(), {"--bind", writable_dir, writable_dir});
  if (!work_dir.empty()) words.insert(words.end(), {"--chdir", work_dir});
  if (!argv.empty()) words.insert(words.end(), {"--argv0", argv[0]});
  words.insert(words.end(), {"--", program});
  if (argv.size() > 1) words.insert(words.end(), argv.begin() + 1, argv.end());
  return words;
}
