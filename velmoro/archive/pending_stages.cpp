// Stand-ins for the archive stages until they are built: each lets the upload go on.
#include "velmoro/archive/archive_kind.hpp"
#include "velmoro/archive/conversion.hpp"
#include "velmoro/archive/editing.hpp"
#include "velmoro/archive/integrity.hpp"
#include "velmoro/driver/run_state.hpp"

void identify_archive_kind(std::string& path) {
  if (run_state.archive_kind != KIND_NO_FILES) run_state.archive_kind = KIND_ZIP;
}
void test_self_extracting(const std::string&) {}
int test_archive_integrity(const std::string&, const std::string&) { return 0; }
int extract_archive(const std::string&, const std::string&) { return 0; }
int convert_archive(const std::string&) { return 0; }
int apply_compress_list(const std::string&) { return NOT_LISTED; }
void apply_remove_list(const std::string&) {}
void add_advert_file(const std::string&) {}
void process_comments(const std::string&, const std::string&) {}
