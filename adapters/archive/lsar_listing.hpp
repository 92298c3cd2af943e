#pragma once
// What unar's lsar says an archive holds, from its JSON listing (lsar -ja -e latin1): the
// format it read the file as, and each entry's name and size. Held against the members our
// own header reader found, so that the tool that picks the format from the content reads
// only an archive we checked.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "adapters/archive/header_reader.hpp"

namespace adapters {

struct ListedEntry {
  std::string name;       // the stored bytes: the listing's Latin-1 characters, one byte each
  uint64_t size = 0;
  bool sized = false;     // the listing gave a size
};

struct LsarListing {
  std::string format;     // "Zoo", "Zip", ...
  std::vector<ListedEntry> entries;
};

// UTF-8 of characters up to U+00FF back to one byte each (the stored bytes of a name
// listed as Latin-1); false for anything else.
bool latin1_bytes(const std::string& utf8, std::string& bytes);
// Reads the listing; false with the reason in error when the text is not such a listing.
bool parse_lsar_listing(std::string_view json, LsarListing& listing, std::string& error);
// True when the listing names the format and exactly the members, in their order, with
// their names and sizes; else false with the first difference in why.
bool listing_matches(const LsarListing& listing, const char* format, const MemberList& members, std::string& why);

}  // namespace adapters
