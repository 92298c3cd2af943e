#include "platform/replace_file.hpp"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>

#include "platform/temporary_beside.hpp"
#include "platform/write_all.hpp"

namespace {

// The file a path names once every link is followed; the path itself when it does not
// exist yet, and "" for a link that points nowhere.
std::string real_file(const std::string& host_path) {
  char buffer[PATH_MAX];
  if (realpath(host_path.c_str(), buffer) != nullptr) return buffer;
  struct stat info;
  if (lstat(host_path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) return "";
  return host_path;
}

// Makes the fresh file beside the file a link points to, so that the link stays.
bool make_beside(const std::string& host_path, TemporaryBeside& beside) {
  std::string target = real_file(host_path);
  beside.target = target;
  return !target.empty() && open_temporary_beside(target, BesideMode::OF_TARGET, beside);
}

}  // namespace

bool replace_file(const std::string& host_path, const std::string& bytes, std::string& problem,
                  const ReplaceCalledOff& called_off) {
  TemporaryBeside beside;
  if (!make_beside(host_path, beside)) {
    problem = "cannot write beside " + (beside.target.empty() ? host_path : beside.target);
    return false;
  }
  if (!write_all(beside.fd, bytes)) {
    discard_temporary_beside(beside);
    problem = "cannot rewrite " + beside.target;
    return false;
  }
  BesideEnd end = finish_temporary_beside(beside, called_off);
  // The rewrite is whole either way; only a crash could still lose the new entry.
  if (end == BesideEnd::DONE || end == BesideEnd::DIRECTORY_NOT_SYNCED) return true;
  problem = end == BesideEnd::CALLED_OFF ? "interrupted" : "cannot rewrite " + beside.target;
  return false;
}

bool can_replace_file(const std::string& host_path) {
  TemporaryBeside beside;
  if (!make_beside(host_path, beside)) return false;
  discard_temporary_beside(beside);
  return true;
}
