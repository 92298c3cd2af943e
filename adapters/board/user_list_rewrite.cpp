#include "adapters/board/user_list_rewrite.hpp"

#include "adapters/common/host_tool.hpp"
#include "platform/replace_file.hpp"

namespace adapters {

bool replace_file(const std::string& host_path, const std::string& bytes, std::string& problem) {
  return ::replace_file(host_path, bytes, problem, [] { return interrupted(); });
}

}  // namespace adapters
