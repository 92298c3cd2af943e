#include "platform/path_identity.hpp"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/ascii_case.hpp"
#include "platform/dos_path.hpp"

namespace {

std::string absolute(const std::string& host) {
  if (!host.empty() && host[0] == '/') return host;
  char* cwd = getcwd(nullptr, 0);
  std::string here = cwd ? cwd : "/";
  free(cwd);
  return host.empty() || host == "." ? here : host_join(here, host);
}

// realpath of an existing path; "" when it does not exist.
std::string real_path(const std::string& host) {
  char* real = realpath(host.c_str(), nullptr);
  if (!real) return "";
  std::string result = real;
  free(real);
  return result;
}

void drop_last_component(std::string& path) {
  size_t cut = path.find_last_of('/');
  path.erase(cut == 0 || cut == std::string::npos ? 1 : cut);
}

}  // namespace

std::string resolved_host_path(const std::string& dos_path) {
  std::string host = absolute(host_path(dos_path));
  std::string whole = real_path(host);
  if (!whole.empty()) return whole;
  std::string resolved = "/";
  size_t start = 1;
  while (start <= host.size()) {
    size_t end = host.find('/', start);
    if (end == std::string::npos) end = host.size();
    std::string part = host.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      drop_last_component(resolved);
      continue;
    }
    std::string next = host_join(resolved, part);
    // After a ".." the path may be back among existing directories.
    std::string real = real_path(next);
    resolved = real.empty() ? next : real;
  }
  return resolved;
}

std::string resolved_host_path(const std::string& dos_path, ResolvedPaths& resolved) {
  auto found = resolved.find(dos_path);
  if (found != resolved.end()) return found->second;
  return resolved[dos_path] = resolved_host_path(dos_path);
}

std::string entry_identity(const std::string& dos_path) {
  struct stat info;
  if (lstat(host_path(dos_path).c_str(), &info) != 0) return "";
  return std::to_string(info.st_dev) + " " + std::to_string(info.st_ino);
}

bool host_path_within(const std::string& inner, const std::string& outer) {
  std::string in = lower_ascii(inner);
  std::string out = lower_ascii(outer);
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  if (in.compare(0, out.size(), out) != 0) return false;
  return in.size() == out.size() || out == "/" || in[out.size()] == '/';
}
