#include "adapters/archive/lsar_listing.hpp"

#include "adapters/archive/json_value.hpp"

namespace adapters {

namespace {

constexpr size_t SHOWN_NAME = 40;

bool read_entry(const JsonValue& item, ListedEntry& entry) {
  const JsonValue* name = json_field(item, "XADFileName");
  if (name == nullptr || name->kind != JsonKind::STRING || !latin1_bytes(name->text, entry.name)) return false;
  const JsonValue* size = json_field(item, "XADFileSize");
  entry.sized = size != nullptr && json_unsigned(*size, entry.size);
  return true;
}

// A name or format from the listing, fit to be shown: printable ASCII, cut short.
std::string shown(const std::string& text) {
  std::string out;
  for (char ch : text.substr(0, SHOWN_NAME)) out.push_back(ch >= ' ' && ch <= '~' ? ch : '?');
  return text.size() > SHOWN_NAME ? out + "..." : out;
}

}  // namespace

bool latin1_bytes(const std::string& utf8, std::string& bytes) {
  bytes.clear();
  for (size_t i = 0; i < utf8.size(); ++i) {
    unsigned char lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) {
      bytes.push_back(static_cast<char>(lead));
      continue;
    }
    if ((lead != 0xC2 && lead != 0xC3) || i + 1 >= utf8.size()) return false;
    unsigned char next = static_cast<unsigned char>(utf8[++i]);
    if ((next & 0xC0) != 0x80) return false;
    bytes.push_back(static_cast<char>(((lead & 0x03) << 6) | (next & 0x3F)));
  }
  return true;
}

bool parse_lsar_listing(std::string_view json, LsarListing& listing, std::string& error) {
  listing = LsarListing();
  JsonValue top;
  if (!parse_json(json, top, error)) return false;
  const JsonValue* format = json_field(top, "lsarFormatName");
  const JsonValue* contents = json_field(top, "lsarContents");
  if (format == nullptr || format->kind != JsonKind::STRING) {
    error = "no format name";
    return false;
  }
  listing.format = format->text;
  if (contents == nullptr || contents->kind != JsonKind::ARRAY) {
    error = "no list of contents";
    return false;
  }
  listing.entries.resize(contents->items.size());
  for (size_t i = 0; i < contents->items.size(); ++i) {
    if (!read_entry(contents->items[i], listing.entries[i])) {
      error = "entry " + std::to_string(i) + " has no readable name";
      return false;
    }
  }
  return true;
}

bool listing_matches(const LsarListing& listing, const char* format, const MemberList& members, std::string& why) {
  if (listing.format != format) {
    why = "the tool reads it as " + shown(listing.format) + ", not " + format;
    return false;
  }
  if (listing.entries.size() != members.members.size()) {
    why = "the tool lists " + std::to_string(listing.entries.size()) + " members, the headers " +
          std::to_string(members.members.size());
    return false;
  }
  for (size_t i = 0; i < listing.entries.size(); ++i) {
    const ListedEntry& entry = listing.entries[i];
    const Member& member = members.members[i];
    if (entry.name != member.name || !entry.sized || entry.size != member.size) {
      why = "the tool lists member " + std::to_string(i + 1) + " as " + shown(entry.name) + ", the headers as " +
            shown(member.name);
      return false;
    }
  }
  return true;
}

}  // namespace adapters
