#include "adapters/adapter_dispatch.hpp"

#include <cctype>

#include "adapters/adapter_mains.hpp"

namespace adapters {
namespace {

struct AdapterEntry {
  const char* name;
  AdapterMain main;
};

const AdapterEntry ADAPTER_ENTRIES[] = {
    {"7z", sevenzip_main},     {"arj", arj_main},         {"giftest", giftest_main}, {"lha", lha_main},         {"nav", nav_main},
    {"netscan", netscan_main}, {"pak", pak_main},         {"pkpak", pkpak_main},     {"pkunpak", pkunpak_main},
    {"pkunzip", pkunzip_main}, {"pkzip", pkzip_main},     {"recom", recom_main},     {"scan", scan_main},
    {"slmail", slmail_main},   {"sqz", sqz_main},         {"tdcheck", tdcheck_main}, {"validate", validate_main},
    {"zoo", zoo_main},
};

const char* const PROGRAM_EXTENSIONS[] = {".exe", ".com"};

std::string lower_case(const std::string& text) {
  std::string lower;
  for (char ch : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return lower;
}

std::string called_name(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  std::string name = lower_case(slash == std::string::npos ? path : path.substr(slash + 1));
  for (const char* extension : PROGRAM_EXTENSIONS) {
    std::string ending = extension;
    if (name.size() > ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0) {
      return name.substr(0, name.size() - ending.size());
    }
  }
  return name;
}

}  // namespace

AdapterMain adapter_main_for(const std::string& path) {
  std::string name = called_name(path);
  for (const AdapterEntry& entry : ADAPTER_ENTRIES) {
    if (name == entry.name) return entry.main;
  }
  return nullptr;
}

std::string adapter_file_names() {
  std::string names;
  for (const AdapterEntry& entry : ADAPTER_ENTRIES) names += (names.empty() ? "" : " ") + std::string(entry.name) + ".exe";
  return names;
}

}  // namespace adapters
