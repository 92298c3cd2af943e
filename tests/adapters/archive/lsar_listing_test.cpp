// The reader of lsar's JSON listing and its comparison with the members the headers read:
// names come back byte for byte, malformed or hostile text is refused, and every kind of
// difference fails the comparison.
#include <gtest/gtest.h>

#include "adapters/archive/header_reader.hpp"
#include "adapters/archive/lsar_listing.hpp"

using namespace adapters;

namespace {

std::string listing_of(const std::string& format, const std::string& entries) {
  return R"({"lsarFormatVersion": 2, "lsarContents": [)" + entries + R"(], "lsarFormatName": ")" + format + R"("})";
}

std::string entry(const std::string& escaped_name, const std::string& size) {
  return R"({"XADFileName": ")" + escaped_name + R"(", "XADFileSize": )" + size + "}";
}

MemberList members_of(std::vector<Member> members) {
  MemberList list;
  list.members = std::move(members);
  return list;
}

}  // namespace

TEST(LsarListing, NamesComeBackAsTheStoredBytes) {
  LsarListing listing;
  std::string error;
  ASSERT_TRUE(parse_lsar_listing(listing_of("Zoo", entry(R"(D\u0000/\u0081\u00e9 \"q\"\\x)", "7")), listing, error))
      << error;
  ASSERT_EQ(listing.entries.size(), 1u);
  EXPECT_EQ(listing.entries[0].name, std::string("D\0/\x81\xE9 \"q\"\\x", 11));
  EXPECT_EQ(listing.entries[0].size, 7u);
  EXPECT_TRUE(parse_lsar_listing(listing_of("Zoo", ""), listing, error)) << error;
  EXPECT_TRUE(listing.entries.empty());
}

TEST(LsarListing, MalformedOrHostileTextIsRefused) {
  const std::string cases[] = {
      "",
      listing_of("Zoo", entry("A", "1")) + "x",                       // text after the value
      listing_of("Zoo", entry(R"(\u0100)", "1")),                      // no Latin-1 character
      listing_of("Zoo", entry(R"(\ud800)", "1")),                      // a lone surrogate
      listing_of("Zoo", entry("A", "1")).substr(0, 40),                // cut short
      listing_of("Zoo", R"({"XADFileSize": 1})"),                      // no name
      R"({"lsarFormatName": "Zoo"})",                                  // no contents
      R"({"lsarError": 0})",
      R"({"lsarFormatName": "Zoo", "lsarContents": [], "deep": )" + std::string(100000, '[') + "}",
      listing_of("Zoo", entry("A\tB", "1")),                         // a raw control character
  };
  for (const std::string& text : cases) {
    LsarListing listing;
    std::string error;
    EXPECT_FALSE(parse_lsar_listing(text, listing, error)) << text.substr(0, 80);
  }
}

TEST(LsarListing, EveryDifferenceFromTheHeadersFails) {
  MemberList members = members_of({{"A.TXT", MemberKind::FILE, 5, "", {}}, {"DIR/B.TXT", MemberKind::FILE, 0, "", {}}});
  struct Case {
    std::string text;
    bool matches;
    const char* why;
  } cases[] = {
      {listing_of("Zoo", entry("A.TXT", "5") + "," + entry("DIR/B.TXT", "0")), true, ""},
      {listing_of("Zip", entry("A.TXT", "5") + "," + entry("DIR/B.TXT", "0")), false, "reads it as Zip, not Zoo"},
      {listing_of("Zoo", entry("A.TXT", "5")), false, "lists 1 members, the headers 2"},
      {listing_of("Zoo", entry("A.TXT", "5") + "," + entry("DIR/B.TXT", "0") + "," + entry("C", "0")), false,
       "lists 3 members"},
      {listing_of("Zoo", entry("A.TXT", "5") + "," + entry("../B.TXT", "0")), false, "member 2 as ../B.TXT"},
      {listing_of("Zoo", entry("A.TXT", "6") + "," + entry("DIR/B.TXT", "0")), false, "member 1"},
      {listing_of("Zoo", entry("A.TXT", "5.0") + "," + entry("DIR/B.TXT", "0")), false, "member 1"},
      {listing_of("Zoo", entry("A.TXT", "18446744073709551621") + "," + entry("DIR/B.TXT", "0")), false, "member 1"},
  };
  for (const Case& item : cases) {
    LsarListing listing;
    std::string error, why;
    ASSERT_TRUE(parse_lsar_listing(item.text, listing, error)) << error;
    EXPECT_EQ(listing_matches(listing, "Zoo", members, why), item.matches) << item.text;
    EXPECT_NE(why.find(item.why), std::string::npos) << why;
  }
}
