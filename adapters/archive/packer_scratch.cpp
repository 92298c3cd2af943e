#include "adapters/archive/packer_scratch.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/own_temporaries.hpp"

namespace adapters {

bool make_packer_scratch(const std::string& archive, std::string& dir) {
  std::string pattern = own_temporary_template(archive);
  if (mkdtemp(pattern.data()) == nullptr) return false;
  dir = pattern;
  return true;
}

void remove_packer_scratch(const std::string& dir) {
  remove_own_temporary_directory(dir);
}

void give_new_archive_usual_mode(const std::string& archive) {
  mode_t mask = umask(0);
  umask(mask);
  chmod(archive.c_str(), 0666 & ~mask);
}

}  // namespace adapters
