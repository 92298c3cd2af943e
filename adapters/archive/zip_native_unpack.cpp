// The flat unpacking of a ZIP archive whose members the adapter reads itself.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <unordered_map>
#include <vector>

#include "adapters/archive/members.hpp"
#include "adapters/archive/private_tree.hpp"
#include "adapters/archive/zip_native_reading.hpp"
#include "adapters/common/messages.hpp"
#include "platform/ascii_case.hpp"

namespace adapters {

namespace {

constexpr int DIRECTORY_FLAGS = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// A fresh file, never one that was there, never through a link; the umask sets its mode
// as it does for the tool's files.
constexpr int NEW_FILE_FLAGS = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
constexpr mode_t NEW_FILE_MODE = 0666;

// The member kept for each flat name: the last stored of the names that differ only in
// case, as unzip -o overwriting and DOS holding one file of a name leave it.
struct KeptName {
  size_t member;
  bool cases_differ = false;  // another member had the name in another case
};
using KeptNames = std::unordered_map<std::string, KeptName>;

KeptNames kept_names(const MemberList& members) {
  KeptNames kept;
  kept.reserve(members.members.size());
  for (size_t i = 0; i < members.members.size(); ++i) {
    const Member& member = members.members[i];
    if (member.kind != MemberKind::FILE) continue;
    auto [row, made] = kept.try_emplace(upper_ascii(flat_name(member.name)), KeptName{i});
    if (made) continue;
    bool differs = flat_name(members.members[row->second.member].name) != flat_name(member.name);
    row->second = {i, row->second.cases_differ || differs};
  }
  return kept;
}

// Where the files are written, and those written so far: straight into an empty target
// (taking them out again leaves it as it was), else into a scratch directory inside it,
// from which they replace the target's files only once every member read sound.
struct Scratch {
  bool direct = false;
  int target = -1;
  int dir = -1;
  std::string target_dir;
  std::string path;
  std::vector<std::string> written;
  uint64_t bytes_written = 0;
  uint64_t declared = 0;  // the kept members' declared bytes
  ~Scratch() {
    if (dir >= 0) close(dir);
    if (target >= 0) close(target);
  }
};

bool open_scratch(const std::string& target_dir, Scratch& scratch) {
  scratch.target_dir = target_dir;
  scratch.target = open(target_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (scratch.target < 0) return false;
  if (directory_is_empty(target_dir)) {
    scratch.direct = true;
    scratch.path = target_dir;
    scratch.dir = openat(scratch.target, ".", DIRECTORY_FLAGS);
    return scratch.dir >= 0;
  }
  if (!make_scratch_directory(target_dir, scratch.path)) return false;
  scratch.dir = openat(scratch.target, flat_name(scratch.path).c_str(), DIRECTORY_FLAGS);
  return scratch.dir >= 0;
}

void drop_scratch(Scratch& scratch) {
  for (const std::string& name : scratch.written) unlinkat(scratch.dir, name.c_str(), 0);
  if (!scratch.direct) unlinkat(scratch.target, flat_name(scratch.path).c_str(), AT_REMOVEDIR);
}

// One file being written, and the bytes of the archive written so far.
struct FileOut {
  int fd = -1;
  uint64_t* written = nullptr;
};

bool write_all(void* context, const char* bytes, size_t length) {
  FileOut& out = *static_cast<FileOut*>(context);
  while (length > 0) {
    ssize_t wrote = write(out.fd, bytes, length);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    bytes += wrote;
    length -= static_cast<size_t>(wrote);
    *out.written += static_cast<uint64_t>(wrote);
  }
  return true;
}

// The file's times as unzip sets them: both to the member's modification time.
void set_times(int fd, const Member& member) {
  if (!member.modified_known) return;
  timespec times[2] = {{static_cast<time_t>(member.modified), 0}, {static_cast<time_t>(member.modified), 0}};
  futimens(fd, times);
}

// A member that cannot be written has not judged the archive: the host could not write.
void note_no_room(const std::string& target_dir, uint64_t declared, uint64_t written) {
  uint64_t missing = declared > written ? declared - written : 0;
  note("the file system of " + target_dir + " cannot take the " + grouped_number(missing) +
       " bytes the members still lack (full or failing): the archive could not be checked");
}

// Reads one member, writing it into the scratch directory when it is the one kept.
Outcome read_member(ZipDataReader& reader, const Member& member, bool keep, Scratch& scratch) {
  if (!keep) return judge_zip_member(check_zip_member_data(reader, member), member);
  std::string name = flat_name(member.name);
  int fd = openat(scratch.dir, name.c_str(), NEW_FILE_FLAGS, NEW_FILE_MODE);
  if (fd < 0) {
    note("cannot create " + name + " in " + scratch.path);
    return Outcome::CANNOT_CREATE;
  }
  scratch.written.push_back(name);
  FileOut out = {fd, &scratch.bytes_written};
  DataSink sink = {write_all, &out};
  DataCheck check = check_zip_member_data(reader, member, &sink);
  if (check == DataCheck::SOUND) set_times(fd, member);
  if (close(fd) != 0 && check == DataCheck::SOUND) check = DataCheck::NOT_WRITTEN;
  if (check == DataCheck::NOT_WRITTEN) {
    note_no_room(scratch.target_dir, scratch.declared, scratch.bytes_written);
    return Outcome::WRITE_FAILED;
  }
  return judge_zip_member(check, member);
}

Outcome read_members(const std::string& host_archive, const MemberList& members, const KeptNames& kept,
                     Scratch& scratch) {
  return visit_zip_members(host_archive, members, [&](ZipDataReader& reader, const Member& member, size_t i) {
    bool keep = kept.at(upper_ascii(flat_name(member.name))).member == i;
    return read_member(reader, member, keep, scratch);
  });
}

// The target's entries by their names upper-cased, the scratch directory aside: a file
// moved in replaces one whose name differs only in case, as on DOS.
std::unordered_map<std::string, std::string> target_entries(const Scratch& scratch) {
  std::unordered_map<std::string, std::string> names;
  int fd = openat(scratch.target, ".", DIRECTORY_FLAGS);
  DIR* dir = fd < 0 ? nullptr : fdopendir(fd);
  if (dir == nullptr) {
    if (fd >= 0) close(fd);
    return names;
  }
  std::string own = flat_name(scratch.path);
  while (const dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != ".." && name != own) names.emplace(upper_ascii(name), name);
  }
  closedir(dir);
  return names;
}

void note_shared_names(const MemberList& members, const KeptNames& kept) {
  for (const auto& [upper, row] : kept) {
    if (row.cases_differ) {
      note("members of one name, whatever its case: the last stored is kept: " + flat_name(members.members[row.member].name));
    }
  }
}

// Moves every written file into the target, in the members' order; false (every file
// moved taken out again) when one cannot be.
bool move_written(const std::string& target_dir, Scratch& scratch) {
  if (scratch.direct) {
    scratch.written.clear();  // already in place
    return true;
  }
  std::unordered_map<std::string, std::string> present = target_entries(scratch);
  std::vector<std::string> moved;
  moved.reserve(scratch.written.size());
  for (const std::string& name : scratch.written) {
    auto same = present.find(upper_ascii(name));
    const std::string& into = same == present.end() ? name : same->second;
    if (renameat(scratch.dir, name.c_str(), scratch.target, into.c_str()) != 0) {
      note("cannot move " + name + " into " + target_dir);
      for (const std::string& back : moved) unlinkat(scratch.target, back.c_str(), 0);
      return false;
    }
    moved.push_back(into);
  }
  scratch.written.clear();
  return true;
}

}  // namespace

Outcome unpack_zip_natively(const std::string& host_archive, const std::string& target_dir,
                            const MemberList& members) {
  Scratch scratch;
  if (!open_scratch(target_dir, scratch)) {
    if (!scratch.path.empty() && !scratch.direct) drop_scratch(scratch);
    note("cannot write into " + target_dir);
    return Outcome::WRITE_FAILED;
  }
  KeptNames kept = kept_names(members);
  for (const auto& [upper, row] : kept) scratch.declared += members.members[row.member].size;
  Outcome outcome = read_members(host_archive, members, kept, scratch);
  if (outcome == Outcome::OK) {
    note_shared_names(members, kept);
    if (!move_written(target_dir, scratch)) outcome = Outcome::WRITE_FAILED;
  }
  drop_scratch(scratch);
  return outcome;
}

}  // namespace adapters
