#pragma once
// Shared helpers of the tests: a temporary directory that is removed afterwards, small
// file helpers, and the fake tool's record.
#include <string>
#include <vector>

// A fresh directory under the system's temporary directory; removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  // The directory, without a trailing '/'.
  const std::string& path() const { return path_; }
  // A path inside the directory.
  std::string at(const std::string& relative) const { return path_ + "/" + relative; }

 private:
  std::string path_;
};

// Writes bytes to a host file, creating the parent directories.
void write_file(const std::string& host_path, const std::string& bytes);
// The bytes of a host file; "" when it is missing.
std::string read_file(const std::string& host_path);
bool host_exists(const std::string& host_path);
// The names in a host directory, sorted; "." and ".." left out.
std::vector<std::string> list_dir(const std::string& host_path);
// Every entry below a host directory, sorted, as its relative path, a regular file's as
// "path=bytes" (a file over 4 KiB as its size and a hash of its bytes); entries whose relative path is in left_out are skipped.
std::vector<std::string> tree_snapshot(const std::string& host_dir,
                                       const std::vector<std::string>& left_out = {});
// Makes a chain of depth directories below dir, one descriptor at a time (the deepest path
// may be far past PATH_MAX), with BOTTOM.TXT at the bottom; each directory of the chain
// gets mode once what lies below it is made.
void make_deep_tree(const std::string& dir, int depth, unsigned mode);

// Sets or clears the immutable flag of a file or directory, which even root obeys (nothing
// in an immutable directory can be added or removed); false where the file system or the
// process cannot.
bool make_host_immutable(const std::string& host_path, bool on);

// The fake tool: installs it under a name (a copy of the fake tool binary) in a directory.
void install_fake_tool(const std::string& dir, const std::string& name);
// Scripts the exit codes of the fake tool: each call of the tool named name (its file
// name, case-insensitive) takes the next code; the last one repeats. A code "INT" or
// "TERM" makes it end by that signal. The script lives in record_dir.
void script_fake_tool(const std::string& record_dir, const std::string& name,
                      const std::vector<std::string>& codes);
// Scripts the members the fake tool creates when it runs under name: (path, content) pairs,
// made in the directory of its last argument when that is a directory, else in its
// current directory.
void script_fake_tool_files(const std::string& record_dir, const std::string& name,
                            const std::vector<std::pair<std::string, std::string>>& files);
// Scripts the fake tool under name to create the file named by its argument arg_index.
void script_fake_tool_makes(const std::string& record_dir, const std::string& name,
                            int arg_index);
// Makes the fake tool under name wait ms milliseconds once its call is recorded.
void script_fake_tool_sleep(const std::string& record_dir, const std::string& name, int ms);
// The calls recorded in record_dir, one string per call: argv joined with '|'.
std::vector<std::string> fake_tool_calls(const std::string& record_dir);
struct ProgramRun {
  int code = -1;    // exit code; 1000 + signal when ended by one; -1 when not started
  std::string out;  // standard output
  std::string err;  // standard error
};

// The words as a null-ended argument vector for exec; the words must outlive it.
std::vector<char*> argv_of(std::vector<std::string>& words);

// Runs a program by path with the arguments (each one argv word), standard input from
// /dev/null, in the directory dir ("" for ours), in a session of its own (so it never
// draws on the terminal of whoever runs the tests), and waits.
ProgramRun run_program(const std::string& program, const std::vector<std::string>& args,
                       const std::string& dir = "");
// Points the fake tool at record_dir (sets FAKE_TOOL_DIR in this process's environment).
void use_fake_tool_record(const std::string& record_dir);
