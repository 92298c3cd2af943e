#include "velcheck/private_upload.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include "platform/control_escape.hpp"
#include "platform/file_lock.hpp"
#include "platform/tree_removal.hpp"

namespace {

constexpr const char* PRIVATE_PREFIX = ".velcheck-";
// A directory is made under this prefix and takes PRIVATE_PREFIX only once its owner holds
// its lock, so that another call's recovery never takes a directory still being made.
constexpr const char* MAKING_PREFIX = ".velcheck~";
// One still being made after this long belongs to a call killed while making it.
constexpr time_t MAKING_SECONDS_MAX = 60;
constexpr const char* OWNER_LOCK = "/owner.lck";
constexpr const char* PUTTING_BACK = "/putting-back";

bool is_regular_file(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The work directory within may hold what a hostile archive unpacked: any depth, any
// modes, links pointing out; the shared clean-up never follows a link and has no depth limit.
void remove_tree(const std::string& path) {
  remove_directory_contents(path);
  rmdir(path.c_str());
}

std::string board_directory() {
  char real[PATH_MAX];
  return realpath(".", real) != nullptr ? std::string(real) : std::string(".");
}

// A copy that is always a new file at to, written in full before it counts.
bool copy_new(const std::string& from, const std::string& to) {
  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (in < 0) return false;
  int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  bool ok = out >= 0;
  char buffer[1 << 16];
  for (ssize_t n; ok && (n = read(in, buffer, sizeof buffer)) != 0;) {
    ok = n > 0 && write(out, buffer, static_cast<size_t>(n)) == n;
  }
  close(in);
  if (out >= 0) ok = close(out) == 0 && ok;
  if (!ok && out >= 0) unlink(to.c_str());
  return ok;
}

std::string text_of(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The file's device and inode as one word, "" when it cannot be told.
std::string file_identity(const std::string& path) {
  struct stat info = {};
  if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return "";
  return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
}

// A killed call that was putting its result back: where the result itself stands under the
// name it was going to, the original goes. A file of that name that is not the result (the
// move had not happened, the name was another's, or the result was copied across file
// systems) leaves the original where it was: nothing of the caller's is lost.
std::string finish_putting_back(const std::string& dir) {
  std::istringstream note(text_of(dir + PUTTING_BACK));
  std::string original, placed, result;
  if (!std::getline(note, original, '\0') || !std::getline(note, placed, '\0') || !std::getline(note, result, '\0') ||
      result.empty() || file_identity(placed) != result) {
    return "";
  }
  if (original != placed && is_regular_file(original) && !same_file(original, placed)) unlink(original.c_str());
  return "; its result " + escape_controls(placed) + " stands";
}

std::string recover(const std::string& dir) {
  int lock = lock_file_open(dir + OWNER_LOCK);
  if (lock == NO_LOCK_FILE) return "";
  if (lock_file_try(lock) != LockAttempt::TAKEN) {
    lock_file_close(lock);
    return "";
  }
  std::string finished = finish_putting_back(dir);
  remove_tree(dir);
  lock_file_close(lock);
  return "velcheck: recovered what a stopped check left in " + escape_controls(dir) +
         (finished.empty() ? "; the caller's file was left where it was" : finished);
}

bool made_long_ago(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && time(nullptr) - info.st_mtime > MAKING_SECONDS_MAX;
}

}  // namespace

bool open_private_dir(PrivateDir& dir, std::string& problem) {
  std::string board = board_directory();
  std::string making = board + "/" + MAKING_PREFIX + "XXXXXX";
  if (mkdtemp(making.data()) == nullptr) {
    problem = std::string("cannot make a private directory in the board directory: ") + std::strerror(errno);
    return false;
  }
  dir.path = making;
  dir.owner_lock = lock_file_open(making + OWNER_LOCK);
  std::string path = board + "/" + PRIVATE_PREFIX + making.substr(making.size() - 6);
  if (dir.owner_lock == NO_LOCK_FILE || lock_file_try(dir.owner_lock) != LockAttempt::TAKEN ||
      mkdir((making + "/UP").c_str(), 0700) != 0 || rename(making.c_str(), path.c_str()) != 0) {
    problem = "cannot prepare the private directory " + escape_controls(making);
    close_private_dir(dir);
    return false;
  }
  dir.path = path;
  dir.upload_dir = path + "/UP";
  return true;
}

void close_private_dir(PrivateDir& dir) {
  if (!dir.path.empty()) remove_tree(dir.path);
  lock_file_close(dir.owner_lock);
  dir.owner_lock = -1;
  dir.path.clear();
}

bool bring_in(const std::string& caller_path, const PrivateDir& dir, const std::string& name, std::string& problem) {
  std::string to = dir.upload_dir + "/" + name;
  if (link(caller_path.c_str(), to.c_str()) == 0 || copy_new(caller_path, to)) return true;
  problem = "cannot take " + escape_controls(caller_path) + " into " + escape_controls(dir.path) + ": " +
            std::strerror(errno);
  return false;
}

std::string only_file_in(const std::string& dir) {
  DIR* listing = opendir(dir.c_str());
  if (listing == nullptr) return "";
  std::string found;
  int count = 0;
  while (dirent* entry = readdir(listing)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    ++count;
    if (is_regular_file(dir + "/" + name)) found = name;
  }
  closedir(listing);
  return count == 1 ? found : "";
}

bool move_without_replacing(const std::string& from, const std::string& to, std::string& problem) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  int error = errno;
  if (error == EXDEV && copy_new(from, to)) {
    unlink(from.c_str());
    return true;
  }
  // A file system without the flag: look first, as closely as it allows.
  struct stat info;
  if (error == EINVAL && lstat(to.c_str(), &info) != 0 && errno == ENOENT && link(from.c_str(), to.c_str()) == 0) {
    unlink(from.c_str());
    return true;
  }
  problem = "cannot move " + escape_controls(from) + " to " + escape_controls(to) + ": " +
            std::strerror(error == EINVAL ? EEXIST : error);
  return false;
}

void note_putting_back(const PrivateDir& dir, const std::string& original, const std::string& placed,
                       const std::string& result) {
  std::ofstream note(dir.path + PUTTING_BACK, std::ios::binary | std::ios::trunc);
  // Names may hold any byte but NUL; the result is named by its inode, which its move keeps.
  note << original << '\0' << placed << '\0' << file_identity(result) << '\0';
}

std::vector<std::string> recover_left_private_dirs() {
  std::vector<std::string> done;
  DIR* listing = opendir(".");
  if (listing == nullptr) return done;
  std::vector<std::string> found;
  while (dirent* entry = readdir(listing)) {
    std::string name = entry->d_name;
    if (name.rfind(PRIVATE_PREFIX, 0) == 0 || (name.rfind(MAKING_PREFIX, 0) == 0 && made_long_ago(name))) {
      found.push_back(board_directory() + "/" + name);
    }
  }
  closedir(listing);
  for (const std::string& dir : found) {
    std::string line = recover(dir);
    if (!line.empty()) done.push_back(line);
  }
  return done;
}

bool same_file(const std::string& a, const std::string& b) {
  std::string identity = file_identity(a);
  return !identity.empty() && identity == file_identity(b);
}

void copy_report_for_mail(const std::string& own_report, const std::string& board_report) {
  std::string beside = board_report + ".velcheck-" + std::to_string(getpid());
  unlink(beside.c_str());
  if (copy_new(own_report, beside) && rename(beside.c_str(), board_report.c_str()) == 0) return;
  unlink(beside.c_str());
}
