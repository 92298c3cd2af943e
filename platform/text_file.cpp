#include "platform/text_file.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/dos_path.hpp"
#include "platform/fresh_file.hpp"

constexpr int CTRL_Z = 26;

struct DosFile {
  FILE* stream = nullptr;
  bool text = true;        // DOS text mode: CR LF and Ctrl-Z translation
  bool ended = false;      // a Ctrl-Z was read: the text file ends there
};

namespace {

// Every open file, so the error exit can close them all.
std::vector<DosFile*>& open_files() {
  static std::vector<DosFile*> files;
  return files;
}

// The C library mode for a DOS mode, with the text flag; false for a mode DOS would refuse.
bool parse_mode(const char* mode, std::string& host_mode, bool& text) {
  if (!mode || mode[0] == '\0' || !std::strchr("rwa", mode[0])) return false;
  host_mode = mode[0];
  text = true;
  bool plus = false;
  for (const char* flag = mode + 1; *flag; ++flag) {
    if (*flag == '+' && !plus) {
      plus = true;
    } else if (*flag == 'b' || *flag == 't') {
      text = *flag == 't';
    } else {
      return false;
    }
  }
  if (plus) host_mode += '+';
  // Children must not inherit the program's own files; only the standard handles.
  host_mode += 'e';
  return true;
}

// DOS refuses to write a file with the read-only attribute, also to the superuser.
bool writes_read_only_file(const std::string& host, const std::string& host_mode) {
  struct stat info;
  bool writes = host_mode.find_first_of("wa+") != std::string::npos;
  return writes && stat(host.c_str(), &info) == 0 && !(info.st_mode & S_IWUSR);
}

bool is_host_directory(FILE* stream) {
  struct stat info;
  return fstat(fileno(stream), &info) == 0 && S_ISDIR(info.st_mode);
}

int read_text_byte(DosFile* file) {
  int ch = std::getc(file->stream);
  if (ch == CTRL_Z) file->ended = true;
  if (ch == CTRL_Z || ch == EOF) return -1;
  if (ch != '\r') return ch;
  int after = std::getc(file->stream);
  if (after == '\n') return '\n';
  if (after != EOF) std::ungetc(after, file->stream);
  return '\r';
}

bool write_bytes(FILE* stream, const char* data, size_t size) {
  return std::fwrite(data, 1, size, stream) == size;
}

bool write_text(FILE* stream, const char* data, size_t size) {
  const char* end = data + size;
  while (data < end) {
    const char* newline = std::find(data, end, '\n');
    if (!write_bytes(stream, data, newline - data)) return false;
    if (newline == end) break;
    if (!write_bytes(stream, "\r\n", 2)) return false;
    data = newline + 1;
  }
  return true;
}

}  // namespace

DosFile* file_open(const std::string& dos_path, const char* mode) {
  std::string host_mode;
  bool text = true;
  if (!parse_mode(mode, host_mode, text)) return nullptr;
  std::string host = host_path(dos_path);
  if (writes_read_only_file(host, host_mode)) return nullptr;
  if (host_mode[0] == 'w') discard_old_contents(host);
  FILE* stream = std::fopen(host.c_str(), host_mode.c_str());
  if (!stream) return nullptr;
  if (is_host_directory(stream)) {
    std::fclose(stream);
    return nullptr;
  }
  DosFile* file = new DosFile{stream, text, false};
  open_files().push_back(file);
  return file;
}

bool file_close(DosFile* file) {
  if (!file) return false;
  auto& files = open_files();
  files.erase(std::remove(files.begin(), files.end(), file), files.end());
  bool closed = std::fclose(file->stream) == 0;
  delete file;
  return closed;
}

void file_close_all() {
  while (!open_files().empty()) file_close(open_files().back());
}

size_t file_read(DosFile* file, void* data, size_t size) {
  if (!file->text) return std::fread(data, 1, size, file->stream);
  auto* bytes = static_cast<unsigned char*>(data);
  size_t count = 0;
  for (int ch; count < size && (ch = file_getc(file)) != -1;) bytes[count++] = static_cast<unsigned char>(ch);
  return count;
}

int file_getc(DosFile* file) {
  if (!file->text) {
    int ch = std::getc(file->stream);
    return ch == EOF ? -1 : ch;
  }
  return file->ended ? -1 : read_text_byte(file);
}

bool file_write(DosFile* file, const std::string& data) {
  return file_write(file, data.data(), data.size());
}

bool file_write(DosFile* file, const void* data, size_t size) {
  const char* bytes = static_cast<const char*>(data);
  bool written = file->text ? write_text(file->stream, bytes, size) : write_bytes(file->stream, bytes, size);
  return written && !std::ferror(file->stream);
}

bool file_seek(DosFile* file, long offset) {
  file->ended = false;
  return std::fseek(file->stream, offset, SEEK_SET) == 0;
}

bool file_flush(DosFile* file) { return std::fflush(file->stream) == 0; }

bool read_text_file(const std::string& dos_path, std::string& text) {
  DosFile* file = file_open(dos_path, "rt");
  if (!file) return false;
  text.clear();
  char buffer[4096];
  for (size_t count; (count = file_read(file, buffer, sizeof buffer)) > 0;) text.append(buffer, count);
  bool ok = !std::ferror(file->stream);
  file_close(file);
  return ok;
}

bool append_text_file(const std::string& dos_path, const std::string& text) {
  DosFile* file = file_open(dos_path, "at");
  if (!file) return false;
  bool ok = file_write(file, text) && file_flush(file);
  return file_close(file) && ok;
}
