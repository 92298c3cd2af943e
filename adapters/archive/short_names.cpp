#include "adapters/archive/short_names.hpp"

#include <set>
#include <string_view>

#include "platform/ascii_case.hpp"
#include "platform/dos_path.hpp"

namespace adapters {

namespace {

constexpr size_t BASE_MAX = 8;
constexpr size_t EXTENSION_MAX = 3;

bool plain_dos_char(unsigned char ch) {
  static constexpr std::string_view PUNCTUATION = "!#$%&'()-@^_`{}~";
  if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) return true;
  return PUNCTUATION.find(static_cast<char>(ch)) != std::string_view::npos;
}

bool all_ascii(std::string_view text) {
  for (char ch : text) {
    if (static_cast<unsigned char>(ch) >= 128) return false;
  }
  return true;
}

// The part made of DOS characters, '_' for any other, at most max characters.
std::string dos_field(std::string_view text, size_t max) {
  std::string field;
  for (char ch : text) {
    if (field.size() == max) break;
    field.push_back(plain_dos_char(static_cast<unsigned char>(ch)) ? ch : '_');
  }
  return field;
}

// The host name cut to 8.3: the extension follows the last dot.
void cut_name(const std::string& upper, std::string& base, std::string& extension) {
  size_t dot = upper.rfind('.');
  if (dot == 0 || dot == std::string::npos) dot = upper.size();
  base = dos_field(std::string_view(upper).substr(0, dot), BASE_MAX);
  extension = dot < upper.size() ? dos_field(std::string_view(upper).substr(dot + 1), EXTENSION_MAX) : "";
  if (base.empty()) base = "_";
}

std::string joined(const std::string& base, const std::string& extension) {
  return extension.empty() ? base : base + "." + extension;
}

// The first name BASE~N.EXT not yet taken; a longer N takes more of the base.
std::string with_tail(const std::string& base, const std::string& extension, const std::set<std::string>& taken) {
  for (unsigned number = 1;; ++number) {
    std::string tail = "~" + std::to_string(number);
    std::string name = joined(base.substr(0, BASE_MAX - tail.size()) + tail, extension);
    if (taken.count(name) == 0) return name;
  }
}

}  // namespace

std::vector<std::string> dos_short_names(const std::vector<std::string>& host_names) {
  std::vector<std::string> names(host_names.size());
  std::set<std::string> taken;
  // Names DOS holds as they are keep them, before any other name is given a tail.
  for (size_t i = 0; i < host_names.size(); ++i) {
    std::string upper = upper_ascii(host_names[i]);
    if (is_dos_name(host_names[i]) && all_ascii(upper) && taken.insert(upper).second) {
      names[i] = upper;
    }
  }
  for (size_t i = 0; i < host_names.size(); ++i) {
    if (!names[i].empty()) continue;
    std::string base, extension;
    cut_name(upper_ascii(host_names[i]), base, extension);
    std::string name = joined(base, extension);
    if (taken.count(name) != 0) name = with_tail(base, extension, taken);
    taken.insert(name);
    names[i] = name;
  }
  return names;
}

}  // namespace adapters
