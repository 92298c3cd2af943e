#include "platform/file_ops.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "platform/dos_path.hpp"

namespace {

constexpr int CURRENT_DRIVE = 3;  // C:
constexpr size_t COPY_BUFFER = 65536;

bool host_stat(const std::string& dos_path, struct stat& info) {
  return stat(host_path(dos_path).c_str(), &info) == 0;
}

bool owner_cannot_write(const struct stat& info) { return !(info.st_mode & S_IWUSR); }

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

// Copies an open source onto the target file, keeping the source's times as DOS copy keeps
// its date. The copy is always a new file, never written through a link: with replace an
// existing target name goes first (a name left by an archive may be a link to a board
// file), without it an existing target refuses the copy.
bool copy_open_file(int source, const struct stat& info, const std::string& target, bool replace) {
  if (replace) unlink(target.c_str());
  int sink = open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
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

bool names_anything(const std::string& dos_path) {
  struct stat info;
  return lstat(host_path(dos_path).c_str(), &info) == 0;
}

bool is_plain_directory(const std::string& dos_path) {
  struct stat info;
  return lstat(host_path(dos_path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

int count_entries(const std::string& dos_path) {
  DIR* handle = opendir(host_path(dos_path).c_str());
  if (!handle) return -1;
  int count = 0;
  while (const dirent* item = readdir(handle)) {
    std::string_view name = item->d_name;
    if (name != "." && name != "..") ++count;
  }
  closedir(handle);
  return count;
}

bool write_new_file(const std::string& dos_path, const std::string& bytes) {
  std::string host = host_path(dos_path);
  unlink(host.c_str());
  int fd = open(host.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = write_all(fd, bytes.data(), static_cast<ssize_t>(bytes.size()));
  return close(fd) == 0 && ok;
}

bool create_file_exclusively(const std::string& dos_path, const std::string& bytes) {
  std::string host = host_path(dos_path);
  int fd = open(host.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = write_all(fd, bytes.data(), static_cast<ssize_t>(bytes.size()));
  ok = close(fd) == 0 && ok;
  if (!ok) unlink(host.c_str());
  return ok;
}

bool read_small_file(const std::string& dos_path, size_t limit, std::string& bytes) {
  int fd = open(host_path(dos_path).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info;
  bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<size_t>(info.st_size) <= limit;
  bytes.assign(ok ? static_cast<size_t>(info.st_size) : 0, '\0');
  ok = ok && read(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  close(fd);
  return ok;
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

bool copy_file(const std::string& from, const std::string& to) {
  std::string source_host = host_path(from);
  // O_NONBLOCK keeps a FIFO from blocking the open; it is refused below as not a regular file.
  int source = open(source_host.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (source < 0) return false;
  struct stat info;
  std::string target = copy_target(source_host, to);
  bool ok = fstat(source, &info) == 0 && S_ISREG(info.st_mode) && !same_file(info, target) &&
            copy_open_file(source, info, target, true);
  close(source);
  return ok;
}

bool copy_to_new_file(const std::string& from, const std::string& to) {
  int source = open(host_path(from).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (source < 0) return false;
  struct stat info;
  bool ok = fstat(source, &info) == 0 && S_ISREG(info.st_mode) &&
            copy_open_file(source, info, host_path(to), false);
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
