#include "platform/file_ops.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/dir_search.hpp"
#include "platform/dos_path.hpp"

namespace {

constexpr int CURRENT_DRIVE = 3;  // C:
constexpr size_t COPY_BUFFER = 65536;

bool host_stat(const std::string& dos_path, struct stat& info) {
  return stat(host_path(dos_path).c_str(), &info) == 0;
}

bool owner_cannot_write(const struct stat& info) { return !(info.st_mode & S_IWUSR); }

// The host paths of the entries a pattern matches, with their attributes.
template <typename Visit>
void for_each_match(const std::string& pattern, uint8_t attributes, Visit visit) {
  std::string dir = dos_directory_part(pattern);
  std::string host_dir = dir.empty() ? "" : host_path(dir);
  DirSearch search;
  DirEntry entry;
  for (bool found = find_first(pattern, attributes, search, entry); found; found = find_next(search, entry)) {
    visit(host_join(host_dir, entry.name), entry.attrib);
  }
}

bool write_all(int fd, const char* data, ssize_t size) {
  while (size > 0) {
    ssize_t done = write(fd, data, size);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    data += done;
    size -= done;
  }
  return true;
}

bool copy_bytes(int from, int to) {
  static char buffer[COPY_BUFFER];
  for (;;) {
    ssize_t got = read(from, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return got == 0;
    if (!write_all(to, buffer, got)) return false;
  }
}

// Where "copy" puts the file: inside the target when it is a directory, else the target.
std::string copy_target(const std::string& source_host, const std::string& to) {
  std::string target = host_path(to);
  struct stat info;
  if (stat(target.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return target;
  return host_join(target, source_host.substr(source_host.find_last_of('/') + 1));
}

bool same_file(const struct stat& a, const std::string& host) {
  struct stat b;
  return stat(host.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Copies an open source onto the target file, keeping the source's times as DOS copy keeps its date.
bool copy_open_file(int source, const struct stat& info, const std::string& target) {
  int sink = open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (sink < 0) return false;
  const struct timespec times[2] = {info.st_atim, info.st_mtim};
  bool ok = copy_bytes(source, sink) && futimens(sink, times) == 0;
  ok = close(sink) == 0 && ok;
  if (!ok) unlink(target.c_str());
  return ok;
}

}  // namespace

bool path_exists(const std::string& dos_path) {
  struct stat info;
  return host_stat(dos_path, info);
}

bool is_directory(const std::string& dos_path) {
  struct stat info;
  return host_stat(dos_path, info) && S_ISDIR(info.st_mode);
}

bool is_regular_file(const std::string& dos_path) {
  struct stat info;
  return host_stat(dos_path, info) && S_ISREG(info.st_mode);
}

bool make_directory(const std::string& dos_path) { return mkdir(host_path(dos_path).c_str(), 0777) == 0; }

bool remove_directory(const std::string& dos_path) { return rmdir(host_path(dos_path).c_str()) == 0; }

bool delete_file(const std::string& dos_path) {
  std::string host = host_path(dos_path);
  struct stat info;
  if (lstat(host.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return false;
  if (S_ISREG(info.st_mode) && owner_cannot_write(info)) return false;
  return unlink(host.c_str()) == 0;
}

bool rename_file(const std::string& from, const std::string& to) {
  std::string source = host_path(from);
  std::string target = host_path(to);
  struct stat info;
  if (lstat(source.c_str(), &info) != 0) return false;
  // DOS never renames over another file.
  struct stat existing;
  if (lstat(target.c_str(), &existing) == 0 && (existing.st_dev != info.st_dev || existing.st_ino != info.st_ino)) {
    return false;
  }
  return rename(source.c_str(), target.c_str()) == 0;
}

void clear_attributes(const std::string& pattern) {
  for_each_match(pattern, ATTR_HIDDEN, [](const std::string& host, uint8_t attrib) {
    struct stat info;
    // Only regular files: chmod would follow a symlink to whatever it names.
    if ((attrib & ATTR_READ_ONLY) && lstat(host.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
      chmod(host.c_str(), (info.st_mode & 07777) | S_IWUSR);
    }
  });
}

void delete_matching(const std::string& pattern) {
  for_each_match(pattern, ATTR_HIDDEN | ATTR_SYSTEM, [](const std::string& host, uint8_t attrib) {
    // Read-only files stay, as under DOS, until clear_attributes has made them writable.
    bool read_only_file = (attrib & ATTR_READ_ONLY) && !(attrib & ATTR_SYSTEM);
    if (!read_only_file) unlink(host.c_str());
  });
}

bool copy_file(const std::string& from, const std::string& to) {
  std::string source_host = host_path(from);
  // O_NONBLOCK keeps a FIFO from blocking the open; it is refused below as not a regular file.
  int source = open(source_host.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (source < 0) return false;
  struct stat info;
  std::string target = copy_target(source_host, to);
  bool ok = fstat(source, &info) == 0 && S_ISREG(info.st_mode) && !same_file(info, target) &&
            copy_open_file(source, info, target);
  close(source);
  return ok;
}

std::string current_directory() {
  char* cwd = getcwd(nullptr, 0);
  std::string dos = "C:";
  for (const char* ch = cwd ? cwd : "/"; *ch; ++ch) dos += (*ch == '/') ? '\\' : *ch;
  std::free(cwd);
  return dos;
}

bool change_directory(const std::string& dos_path) { return chdir(host_path(dos_path).c_str()) == 0; }

int current_drive() { return CURRENT_DRIVE; }

void set_current_drive(int) {}
