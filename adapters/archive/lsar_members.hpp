#pragma once
// The members of an archive as a lister gives them (7z, RAR, tar, a compressed file), and
// here as lsar's JSON listing (lsar -ja -e latin1) does: names, sizes, and what each entry
// would become (a file, a directory, a link, a hard link, a device), and whether anything
// in it is encrypted.
#include <string>
#include <string_view>

#include "adapters/archive/header_reader.hpp"

namespace adapters {

struct ListedArchive {
  std::string format;      // the lister's name of the format: lsar's "Tar", "Gzip", ...
  std::string inner_format;  // for a compressed tar, "Tar": what lsar found inside; else ""
  MemberList list;         // whole is set when every member's size was listed
  bool encrypted = false;  // the archive or one of its members needs a password
  bool faulted = false;    // the lister stopped at a fault of the archive (lsar's lsarError)
  bool tail = false;       // bytes follow the archive's end (7-Zip's "Tail Size")
  size_t entries = 0;      // how many entries the listing held (list stops past max_entries)
};

// Reads the listing into archive, the members in their order; names are taken byte for
// byte as Latin-1 when bytes_names is set (formats that store bytes, such as tar), else
// as the UTF-8 the listing decodes them to. Keeps at most max_entries + 1 members. False
// with the reason in error when the text is not such a listing.
bool read_lsar_members(std::string_view json, bool bytes_names, long long max_entries, ListedArchive& archive,
                       std::string& error);

}  // namespace adapters
