// Stand-ins for conversion and editing until they are built.
#include "velmoro/archive/conversion.hpp"
#include "velmoro/archive/editing.hpp"

int convert_archive(const std::string&) { return 0; }
int apply_compress_list(const std::string&) { return NOT_LISTED; }
void apply_remove_list(const std::string&) {}
void add_advert_file(const std::string&) {}
void process_comments(const std::string&, const std::string&) {}
