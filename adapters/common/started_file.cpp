#include "adapters/common/started_file.hpp"

#include <sys/auxv.h>

namespace adapters {

std::string started_file_path() {
  const char* path = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
  return path ? path : "";
}

}  // namespace adapters
