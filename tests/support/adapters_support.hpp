#pragma once
// Helpers of the archiver adapters' tests: running the built adapters and the Debian tools
// with their output caught in files, copies of the adapters with settings of the test's
// own, and looking at what a run left on disk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_support.hpp"

// The built adapter of that name ("pkunzip.exe").
std::string adapter(const std::string& name);
// True when the file exists and may be run.
bool have_program(const std::string& path);

#define SKIP_UNLESS_INSTALLED(path) \
  if (!have_program(path)) GTEST_SKIP() << (path) << " is not installed"

// Copies of all the adapters in a directory of their own, beside an adapters.ini holding
// the given text: a test's own limits without touching the build's settings.
class AdapterCopy {
 public:
  explicit AdapterCopy(const std::string& settings_text);
  std::string path(const std::string& name) const { return dir_.at(name); }

 private:
  TempDir dir_;
};

// The bytes with count bytes from at on inverted.
std::string flipped(std::string bytes, size_t at, size_t count = 4);
// Every entry below dir, sorted: "name" for a file, "name/" for a directory, "name -> target"
// for a link; paths relative to dir.
std::vector<std::string> tree_of(const std::string& dir);
// The content of every regular file directly in dir, by name.
std::vector<std::pair<std::string, std::string>> files_in(const std::string& dir);
// Every regular file directly in dir as "name mode links mtime-seconds.nanoseconds bytes",
// sorted: equal before and after when nothing touched them.
std::vector<std::string> file_states(const std::string& dir);

// An adapter's test: its test words, then the archive.
ProgramRun run_adapter_test(const std::string& program, const std::vector<std::string>& words,
                            const std::string& archive);
// An adapter's unpacking into target: its words, the archive, then the target (LHA's with a
// trailing backslash); an adapter that unpacks into its working directory is run there.
ProgramRun run_adapter_extract(const std::string& program, const std::vector<std::string>& words,
                               const std::string& archive, const std::string& target, bool into_working_dir);
