#include "velcheck/velcheck.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "common/final_verdict.hpp"
#include "platform/control_escape.hpp"
#include "velcheck/log_verdict.hpp"
#include "velcheck/private_upload.hpp"
#include "velcheck/velmoro_run.hpp"

namespace {

constexpr const char* LOG_FILE = "velmoro.log";
constexpr const char* LOCK_FILE = "velcheck.lck";
// velmoro refuses an upload directory argument longer than this.
constexpr size_t UPLOAD_DIR_MAX = 72;

struct Upload {
  std::string path;  // absolute
  std::string dir;   // its directory, absolute
  std::string name;
};

VelcheckResult not_checked(const std::string& reason) { return {VELCHECK_NOT_CHECKED, "", reason}; }

// A path or name as a reason shows it: the reason's lines are ours alone, so a control
// character of a caller's file name is escaped.
std::string shown(const std::string& text) { return escape_controls(text); }

bool exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

// velmoro matches its file names ignoring case, as DOS does; so does the log's reader.
std::string log_file_name() {
  DIR* listing = opendir(".");
  std::string found = LOG_FILE;
  if (listing == nullptr) return found;
  while (dirent* entry = readdir(listing)) {
    if (strcasecmp(entry->d_name, LOG_FILE) == 0) found = entry->d_name;
  }
  closedir(listing);
  return found;
}

long long file_size(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : 0;
}

std::string read_from(const std::string& path, long long offset) {
  std::ifstream file(path, std::ios::binary);
  if (offset > 0 && offset <= file_size(path)) file.seekg(offset);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

bool locate_upload(const std::string& file, Upload& upload, std::string& problem) {
  struct stat info;
  if (lstat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    problem = shown(file) + ": not a regular file";
    return false;
  }
  std::string given = file;
  size_t slash = given.rfind('/');
  std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : given.substr(0, slash));
  char real[PATH_MAX];
  if (realpath(dir.c_str(), real) == nullptr) {
    problem = shown(file) + ": its directory cannot be found";
    return false;
  }
  upload.dir = real;
  upload.name = slash == std::string::npos ? given : given.substr(slash + 1);
  upload.path = (upload.dir == "/" ? "" : upload.dir) + "/" + upload.name;
  return true;
}

// Beside the file when velmoro can take that path, so the moves are renames on one file
// system; else inside the board directory, named relative to it.
std::string private_dir_for(const Upload& upload, std::string& argument) {
  std::string dir = make_private_dir(upload.dir);
  if (!dir.empty() && dir.size() <= UPLOAD_DIR_MAX) {
    argument = dir;
    return dir;
  }
  if (!dir.empty()) rmdir(dir.c_str());
  dir = make_private_dir(".");
  argument = dir.empty() ? "" : dir.substr(2);  // without "./"
  if (dir.empty()) return "";
  char real[PATH_MAX];
  return realpath(dir.c_str(), real) != nullptr ? std::string(real) : dir;
}

std::string log_lines(const LogVerdict& verdict) {
  std::string text;
  for (const std::string& line : verdict.lines) text += "\n  " + shown(line);
  return text.empty() ? "" : "\nvelmoro.log:" + text;
}

std::string failed_stages(const LogVerdict& verdict) {
  std::string text;
  for (const std::string& stage : verdict.failed_stages) text += (text.empty() ? "" : ", ") + stage;
  return text.empty() ? "a check" : text;
}

// velmoro holds an upload it could not check (its test not made, its scan not completed,
// a name it cannot take) and says so with a line ending, or starting, thus.
bool held_unchecked(const LogVerdict& verdict) {
  const std::string ending = "; the file was not passed.";
  const std::string name_refused = "ERROR: Upload name not valid under DOS: ";
  for (const std::string& line : verdict.lines) {
    if (line.rfind(name_refused, 0) == 0) return true;
    if (line.rfind("ERROR: ", 0) == 0 && line.size() >= ending.size() &&
        line.compare(line.size() - ending.size(), ending.size(), ending) == 0) {
      return true;
    }
  }
  return false;
}

// What a run left in the private directory goes back beside where the upload was: the
// upload under its own name when it is still there, else whatever the run made of it.
// Returns what could not be put back; "" when the directory is empty again.
std::string put_back(const std::string& private_dir, const Upload& upload) {
  std::vector<std::string> names;
  if (exists(private_dir + "/" + upload.name)) {
    names.push_back(upload.name);
  } else if (!only_file_in(private_dir).empty()) {
    names.push_back(only_file_in(private_dir));
  }
  std::string problems;
  for (const std::string& name : names) {
    std::string problem;
    if (!move_without_replacing(private_dir + "/" + name, upload.dir + "/" + name, problem)) problems += problem;
  }
  if (rmdir(private_dir.c_str()) == 0) return "";
  return (problems.empty() ? "" : problems + "; ") + "what velmoro left stays in " + shown(private_dir);
}

VelcheckResult verdict_of(const LogVerdict& verdict, const std::string& private_dir, const Upload& upload) {
  std::string left = only_file_in(private_dir);
  FinalVerdict word = verdict.found ? verdict.final_verdict : FinalVerdict::NONE;
  bool failures = !verdict.failed_stages.empty();
  if (word == FinalVerdict::PASSED && !failures && !left.empty()) {
    std::string target = upload.dir + "/" + left;
    std::string problem;
    if (!move_without_replacing(private_dir + "/" + left, target, problem)) {
      return not_checked("passed, but " + problem + "; the file stays in " + shown(private_dir));
    }
    return {VELCHECK_PASSED, target, ""};
  }
  // An upload velmoro held in the holding directory unchecked has not failed.
  if (word == FinalVerdict::MOVED && held_unchecked(verdict)) {
    return not_checked(shown(upload.name) + " could not be checked and was held in the board's holding directory" +
                       log_lines(verdict));
  }
  if (word == FinalVerdict::DELETED || word == FinalVerdict::MOVED) {
    std::string where = word == FinalVerdict::DELETED ? "deleted" : "moved to the board's holding directory";
    return {VELCHECK_FAILED, "", shown(upload.name) + " failed " + failed_stages(verdict) + " and was " + where +
                                     log_lines(verdict)};
  }
  if (!verdict.found && left.empty()) {
    return {VELCHECK_FAILED, "", shown(upload.name) + " was refused before any test" + log_lines(verdict)};
  }
  std::string kept = left.empty() ? "" : "; the file is kept";
  std::string what = verdict.found ? "Final-" + verdict.final_word : "no verdict in the log";
  if (word == FinalVerdict::PASSED) what = failed_stages(verdict) + " could not be completed";
  return not_checked(shown(upload.name) + " was not passed (" + what + ")" + kept + log_lines(verdict));
}

// One velcheck at a time in a board: they share velmoro's work directory and log.
int lock_board() {
  int fd = open(LOCK_FILE, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  while (flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR || stop_signal_caught() != 0) {
      close(fd);
      return -1;
    }
  }
  return fd;
}

VelcheckResult check_locked(const Upload& upload, const std::string& caller, const std::string& velmoro_path) {
  std::string argument;
  std::string private_dir = private_dir_for(upload, argument);
  if (private_dir.empty()) return not_checked("cannot make a private upload directory");
  std::string problem;
  if (!move_without_replacing(upload.path, private_dir + "/" + upload.name, problem)) {
    rmdir(private_dir.c_str());
    return not_checked(problem);
  }
  long long log_start = file_size(log_file_name());
  int code = run_velmoro(velmoro_path, argument, caller);
  LogVerdict verdict = read_log_verdict(read_from(log_file_name(), log_start));
  VelcheckResult result;
  if (stop_signal_caught() != 0) {
    result = not_checked("stopped by signal " + std::to_string(stop_signal_caught()));
  } else if (code != 0) {
    std::string ended = code < 0 ? "could not be started" : "ended with code " + std::to_string(code);
    result = not_checked(shown(velmoro_path) + " " + ended + log_lines(verdict));
  } else {
    result = verdict_of(verdict, private_dir, upload);
  }
  std::string stuck = put_back(private_dir, upload);
  if (!stuck.empty()) result.reason += "\n" + stuck;
  return result;
}

}  // namespace

VelcheckResult check_upload(const std::string& file, const std::string& caller, const std::string& velmoro_path) {
  if (access(velmoro_path.c_str(), X_OK) != 0) return not_checked("velmoro not found at " + shown(velmoro_path));
  Upload upload;
  std::string problem;
  if (!locate_upload(file, upload, problem)) return not_checked(problem);
  catch_stop_signals();
  int lock = lock_board();
  if (lock < 0) return not_checked("cannot lock the board (velcheck.lck)");
  VelcheckResult result = check_locked(upload, caller, velmoro_path);
  close(lock);
  return result;
}
