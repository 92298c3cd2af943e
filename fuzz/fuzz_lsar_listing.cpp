// Fuzzes the reader of lsar's JSON listing and its comparison with the headers' members:
// any text, never a crash, an overflow or undefined behaviour.
#include <string_view>

#include "adapters/archive/header_reader.hpp"
#include "adapters/archive/lsar_listing.hpp"

using namespace adapters;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  LsarListing listing;
  std::string why;
  if (!parse_lsar_listing(text, listing, why)) return 0;
  MemberList members;
  members.members = {{"README.TXT", MemberKind::FILE, 9, ""}, {"DATA/GAME.DAT", MemberKind::FILE, 16, ""}};
  listing_matches(listing, "Zoo", members, why);
  return 0;
}
