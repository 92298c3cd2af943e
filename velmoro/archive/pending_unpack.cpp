// Stand-ins for identification, testing and unpacking until they are built.
#include "velmoro/archive/archive_kind.hpp"
#include "velmoro/archive/integrity.hpp"
#include "velmoro/driver/run_state.hpp"

void identify_archive_kind(std::string& path) {
  if (run_state.archive_kind != KIND_NO_FILES) run_state.archive_kind = KIND_ZIP;
}
void test_self_extracting(const std::string&) {}
int test_archive_integrity(const std::string&, const std::string&) { return 0; }
int extract_archive(const std::string&, const std::string&) { return 0; }
