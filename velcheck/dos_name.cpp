#include "velcheck/dos_name.hpp"

#include <cctype>
#include <iterator>
#include <string_view>

#include "common/archive_kinds.hpp"
#include "platform/ascii_case.hpp"

namespace {

constexpr size_t STEM_MAX = 8;
constexpr size_t EXTENSION_MAX = 3;
constexpr const char* FALLBACK_STEM = "UPLOAD";
// Stems DOS opens as devices, and the name velmoro gives an empty upload directory.
const char* const TAKEN_STEMS[] = {"CON", "PRN", "AUX", "NUL", "CLOCK$", "NO_FILES", "COM1", "COM2", "COM3",
                                   "COM4", "LPT1", "LPT2", "LPT3"};

bool dos_character(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

std::string dos_characters(std::string_view text, size_t limit) {
  std::string kept;
  for (char c : text) {
    if (kept.size() == limit) break;
    if (dos_character(c)) kept.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  }
  return kept;
}

// Where the extension starts (after its dot), or npos; a leading dot starts none.
size_t extension_at(const std::string& name) {
  size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? std::string::npos : dot + 1;
}

// A compressed tar's two extensions are one: "game.tar.gz" has the stem "game", and is
// the kind the DOS name TGZ stands for.
const char* const TAR_EXTENSIONS[] = {".tar.gz", ".tar.bz2", ".tar.xz"};
const char* const TAR_KIND_EXTENSIONS[] = {"TGZ", "TBZ", "TXZ"};

// Which compressed tar's two extensions end the name, or npos.
size_t tar_extensions_row(const std::string& name) {
  for (size_t i = 0; i < std::size(TAR_EXTENSIONS); ++i) {
    size_t size = std::string_view(TAR_EXTENSIONS[i]).size();
    if (name.size() > size && lower_ascii(name.substr(name.size() - size)) == TAR_EXTENSIONS[i]) return i;
  }
  return std::string::npos;
}

// Where a compressed tar's two extensions start (at their first dot), or npos.
size_t tar_extensions_at(const std::string& name) {
  size_t row = tar_extensions_row(name);
  return row == std::string::npos ? row : name.size() - std::string_view(TAR_EXTENSIONS[row]).size();
}

bool whole_dos_extension(std::string_view extension) {
  if (extension.empty() || extension.size() > EXTENSION_MAX) return false;
  for (char c : extension) {
    if (!dos_character(c)) return false;
  }
  return true;
}

bool has_lower_case(std::string_view text) {
  for (char c : text) {
    if (c >= 'a' && c <= 'z') return true;
  }
  return false;
}

// The kind a name's extension claims, as the extension of the kinds table it is (upper
// case, without its dot), or "" when it claims none.
std::string claimed_kind_extension(const std::string& name) {
  size_t tar = tar_extensions_row(name);
  if (tar != std::string::npos) return TAR_KIND_EXTENSIONS[tar];
  size_t at = extension_at(name);
  if (at == std::string::npos) return "";
  std::string extension = "." + lower_ascii(name.substr(at));
  for (const ArchiveKindRow& row : archive_kinds()) {
    if (row.extension != nullptr && extension == row.extension) return upper_ascii(extension.substr(1));
  }
  return "";
}

// True when the caller's name claims another kind than the content it was checked as: a
// GIF named "game.zip" may carry a ZIP behind its picture that no stage unpacked.
bool claims_other_kind(const std::string& caller_name, const std::string& dos_name) {
  std::string claimed = claimed_kind_extension(caller_name);
  size_t at = extension_at(dos_name);
  return !claimed.empty() && claimed != (at == std::string::npos ? "" : dos_name.substr(at));
}

}  // namespace

std::string dos_name_for(const std::string& name) {
  size_t at = extension_at(name);
  size_t stem_end = tar_extensions_at(name);
  if (stem_end == std::string::npos) stem_end = at == std::string::npos ? name.size() : at - 1;
  std::string stem = dos_characters(std::string_view(name).substr(0, stem_end), STEM_MAX);
  // A leading "-" would read as a switch to a tool given the bare name.
  stem.erase(0, stem.find_first_not_of('-') == std::string::npos ? stem.size() : stem.find_first_not_of('-'));
  for (const char* taken : TAKEN_STEMS) {
    if (stem == taken) stem.clear();
  }
  if (stem.empty()) stem = FALLBACK_STEM;
  if (at == std::string::npos || !whole_dos_extension(std::string_view(name).substr(at))) return stem;
  return stem + "." + dos_characters(std::string_view(name).substr(at), EXTENSION_MAX);
}

std::string caller_name_for(const std::string& result, const std::string& dos_name, const std::string& caller_name) {
  if (result == dos_name && !claims_other_kind(caller_name, dos_name)) return caller_name;
  size_t result_at = extension_at(result);
  std::string extension = result_at == std::string::npos ? "" : result.substr(result_at);
  size_t caller_at = extension_at(caller_name);
  bool caller_extension = caller_at != std::string::npos && whole_dos_extension(caller_name.substr(caller_at));
  size_t stem_end = tar_extensions_at(caller_name);
  if (stem_end == std::string::npos) stem_end = caller_extension ? caller_at - 1 : caller_name.size();
  std::string stem = caller_name.substr(0, stem_end);
  if (extension.empty()) return stem;
  bool lower = has_lower_case(caller_extension ? caller_name.substr(stem_end) : caller_name);
  for (char& c : extension) c = static_cast<char>(lower ? std::tolower(static_cast<unsigned char>(c)) : c);
  return stem + "." + extension;
}

std::string numbered_name(const std::string& name, int n) {
  size_t at = extension_at(name);
  std::string number = "-" + std::to_string(n);
  if (at == std::string::npos) return name + number;
  return name.substr(0, at - 1) + number + name.substr(at - 1);
}
