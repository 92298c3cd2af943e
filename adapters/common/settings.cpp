#include "adapters/common/settings.hpp"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "adapters/common/messages.hpp"
#include "adapters/common/clamd_address.hpp"
#include "platform/board_dir.hpp"

namespace adapters {

AdapterSettings adapter_settings;

namespace {

struct NumberKey {
  const char* key;
  long long AdapterSettings::* field;
  long long smallest;
};

struct PathKey {
  const char* key;
  std::string AdapterSettings::* field;
};

const NumberKey NUMBER_KEYS[] = {
    {"max_members", &AdapterSettings::max_members, 1},
    {"max_bytes", &AdapterSettings::max_bytes, 1},
    {"time_limit", &AdapterSettings::time_limit, 1},
    {"gif_max_pixels", &AdapterSettings::gif_max_pixels, 1},
    {"clamd_largest_file", &AdapterSettings::clamd_largest_file, 0},
};

const PathKey PATH_KEYS[] = {
    {"unzip", &AdapterSettings::unzip},     {"zip", &AdapterSettings::zip},
    {"arj", &AdapterSettings::arj},         {"lhasa", &AdapterSettings::lhasa},
    {"nomarch", &AdapterSettings::nomarch}, {"arc", &AdapterSettings::arc},
    {"unar", &AdapterSettings::unar},       {"lsar", &AdapterSettings::lsar},
    {"clamscan", &AdapterSettings::clamscan}, {"clamdscan", &AdapterSettings::clamdscan},
    {"7z", &AdapterSettings::sevenzip},     {"bsdtar", &AdapterSettings::bsdtar},
    {"tar", &AdapterSettings::tar},
};

// Places of the board, which may be relative: the adapters run in the board's directory.
const PathKey PLACE_KEYS[] = {
    {"mail_dir", &AdapterSettings::mail_dir},
    {"user_list", &AdapterSettings::user_list},
};

// The file and line being read, for the messages about it.
std::string g_place;

// "settings: FILE line N: text": which file was read and which line is wrong.
void settings_note(const std::string& text) { note("settings: " + g_place + ": " + text); }

std::string trimmed(const std::string& text) {
  size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

bool parse_number(const std::string& text, long long smallest, long long& value) {
  if (text.empty() || text.size() > 18) return false;
  long long number = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return false;
    number = number * 10 + (ch - '0');
  }
  if (number < smallest) return false;
  value = number;
  return true;
}

bool set_number(const std::string& key, const std::string& value) {
  for (const NumberKey& row : NUMBER_KEYS) {
    if (key != row.key) continue;
    if (!parse_number(value, row.smallest, adapter_settings.*row.field)) {
      settings_note("bad value for " + key + ": " + value + " (default kept)");
    } else if (row.field == &AdapterSettings::max_bytes) {
      adapter_settings.max_bytes_follows_free_space = false;
    }
    return true;
  }
  return false;
}

bool set_path(const std::string& key, const std::string& value) {
  for (const PathKey& row : PATH_KEYS) {
    if (key != row.key) continue;
    // Tools are started by absolute path only, never looked up on a search path.
    if (value.empty() || value[0] != '/') {
      settings_note(key + " must be an absolute path: " + value + " (default kept)");
    } else {
      adapter_settings.*row.field = value;
    }
    return true;
  }
  return false;
}

bool set_place(const std::string& key, const std::string& value) {
  for (const PathKey& row : PLACE_KEYS) {
    if (key != row.key) continue;
    if (value.empty()) {
      settings_note(key + " must not be empty (default kept)");
    } else {
      adapter_settings.*row.field = value;
    }
    return true;
  }
  return false;
}

// The scanners' socket and signature directories: absolute, or empty for none.
bool absolute_or_empty(const std::string& key, const std::string& value) {
  if (value.empty() || value[0] == '/') return true;
  settings_note(key + " must be an absolute path: " + value + " (default kept)");
  return false;
}

std::vector<std::string> colon_separated(const std::string& value) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= value.size()) {
    size_t colon = value.find(':', start);
    if (colon == std::string::npos) colon = value.size();
    std::string part = trimmed(value.substr(start, colon - start));
    if (!part.empty()) parts.push_back(part);
    start = colon + 1;
  }
  return parts;
}

std::vector<std::string> blank_separated(const std::string& value) {
  std::vector<std::string> words;
  size_t start = value.find_first_not_of(" \t");
  while (start != std::string::npos) {
    size_t end = value.find_first_of(" \t", start);
    words.push_back(value.substr(start, end == std::string::npos ? std::string::npos : end - start));
    start = end == std::string::npos ? end : value.find_first_not_of(" \t", end);
  }
  return words;
}

// The mailer is started by absolute path with these words, never through a shell.
bool set_mail_command(const std::string& key, const std::string& value) {
  if (key != "mail_command") return false;
  std::vector<std::string> words = blank_separated(value);
  if (!words.empty() && words[0][0] != '/') {
    settings_note("mail_command must start with an absolute path: " + value + " (default kept)");
  } else {
    adapter_settings.mail_command = words;
  }
  return true;
}

// A plain address, local@domain, that no mail header can be built out of: no blank,
// no angle bracket, quote or comma.
bool is_plain_address(const std::string& value) {
  size_t at = value.find('@');
  if (at == std::string::npos || at == 0 || at + 1 == value.size() || value.size() > 254) return false;
  for (size_t i = 0; i < value.size(); ++i) {
    unsigned char ch = static_cast<unsigned char>(value[i]);
    bool letter = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
    bool allowed = letter || ch == '.' || ch == '-' || (i < at && (ch == '_' || ch == '+'));
    if (i != at && !allowed) return false;
  }
  return true;
}

bool set_mail_from(const std::string& key, const std::string& value) {
  if (key != "mail_from") return false;
  if (!value.empty() && !is_plain_address(value)) {
    note("settings: mail_from must be an address such as velmoro@example.org: " + value + " (default kept)");
  } else {
    adapter_settings.mail_from = value;
  }
  return true;
}

bool set_scanner_key(const std::string& key, const std::string& value) {
  if (key == "clamd_socket") {
    ClamdAddress address;
    bool tcp = value.rfind("tcp:", 0) == 0;
    if (tcp && !parse_clamd_address(value, address)) {
      settings_note("clamd_socket must be tcp:HOST:PORT with a port of 1 to 65535: " + value + " (default kept)");
    } else if (tcp || absolute_or_empty(key, value)) {
      adapter_settings.clamd_socket = value;
    }
    return true;
  }
  if (key == "clamav_database") {
    if (absolute_or_empty(key, value)) adapter_settings.clamav_database = value;
    return true;
  }
  if (key != "signature_dirs") return false;
  std::vector<std::string> dirs = colon_separated(value);
  for (const std::string& dir : dirs) {
    if (!absolute_or_empty(key, dir)) return true;
  }
  adapter_settings.signature_dirs = dirs;
  return true;
}

void apply_line(const std::string& raw) {
  std::string line = trimmed(raw);
  if (line.empty() || line[0] == '#' || line[0] == ';') return;
  size_t equals = line.find('=');
  if (equals == std::string::npos) {
    settings_note("not a \"key = value\" line, ignored: " + line.substr(0, 60));
    return;
  }
  std::string key = trimmed(line.substr(0, equals));
  std::string value = trimmed(line.substr(equals + 1));
  if (!set_number(key, value) && !set_path(key, value) && !set_place(key, value) &&
      !set_scanner_key(key, value) && !set_mail_command(key, value) && !set_mail_from(key, value)) {
    settings_note("unknown key ignored: " + key);
  }
}

}  // namespace

std::string board_directory() {
  const char* exported = std::getenv(BOARD_DIR_VARIABLE);
  if (exported && exported[0] == '/') return exported;
  char* cwd = getcwd(nullptr, 0);
  std::string dir = cwd ? cwd : ".";
  std::free(cwd);
  return dir;
}

std::string program_settings_path() {
  char buffer[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return SETTINGS_FILE_NAME;
  std::string self(buffer, static_cast<size_t>(length));
  size_t cut = self.rfind('/');
  return self.substr(0, cut + 1) + SETTINGS_FILE_NAME;
}

std::vector<std::string> adapter_settings_places(const std::string& board_dir,
                                                 const std::string& program_file) {
  std::string board_file = board_dir;
  if (board_file.empty() || board_file.back() != '/') board_file += '/';
  return {board_file + SETTINGS_FILE_NAME, SYSTEM_SETTINGS_PATH, program_file};
}

std::string adapter_settings_path() {
  std::vector<std::string> places = adapter_settings_places(board_directory(), program_settings_path());
  for (const std::string& place : places) {
    struct stat info;
    if (stat(place.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) return place;
  }
  return places.back();
}

long long byte_limit_for_free_space(long long free_bytes) {
  if (free_bytes < 0) return AdapterSettings().max_bytes;
  long long margin = std::max(FREE_SPACE_MARGIN, free_bytes / 8);
  return std::max(1LL, free_bytes - margin);
}

void follow_free_space(long long free_bytes) {
  if (adapter_settings.max_bytes_follows_free_space) adapter_settings.max_bytes = byte_limit_for_free_space(free_bytes);
}

std::string byte_limit_source() {
  std::string limit = "max_bytes = " + std::to_string(adapter_settings.max_bytes);
  if (!adapter_settings.max_bytes_follows_free_space) return limit + " in " + SETTINGS_FILE_NAME;
  return limit + " (the free space where it unpacks, less a margin; max_bytes is not set in " +
         SETTINGS_FILE_NAME + ")";
}

void load_adapter_settings(const std::string& path) {
  std::ifstream file(path);
  // A file that is there but cannot be read is said, since its settings are not in force.
  if (!file && access(path.c_str(), F_OK) == 0) note("settings: cannot read " + path + " (defaults kept)");
  adapter_settings.max_bytes_follows_free_space = true;
  int number = 0;
  for (std::string line; std::getline(file, line);) {
    g_place = path + " line " + std::to_string(++number);
    apply_line(line);
  }
}

}  // namespace adapters
