#include "adapters/archive/lsar_members.hpp"

#include "adapters/archive/json_value.hpp"
#include "adapters/archive/lsar_listing.hpp"

namespace adapters {

namespace {

// The listing's flags that make an entry something no flat unpack may write.
const char* const SPECIAL_FLAGS[] = {"XADIsHardLink", "XADIsCharacterDevice", "XADIsBlockDevice", "XADIsFIFO"};

bool flag_set(const JsonValue& item, const char* name) {
  const JsonValue* field = json_field(item, name);
  uint64_t number = 0;
  if (field == nullptr) return false;
  if (field->kind == JsonKind::BOOLEAN) return field->truth;
  return json_unsigned(*field, number) && number != 0;
}

MemberKind entry_kind(const JsonValue& item) {
  for (const char* flag : SPECIAL_FLAGS) {
    if (flag_set(item, flag)) return MemberKind::SPECIAL;
  }
  if (flag_set(item, "XADIsLink")) return MemberKind::LINK;
  if (flag_set(item, "XADIsDirectory")) return MemberKind::DIRECTORY;
  return MemberKind::FILE;
}

bool listed_text(const JsonValue* field, bool bytes_names, std::string& text) {
  if (field == nullptr || field->kind != JsonKind::STRING) return false;
  if (bytes_names) return latin1_bytes(field->text, text);
  text = field->text;
  return true;
}

bool read_member(const JsonValue& item, bool bytes_names, Member& member, bool& sized, bool& encrypted) {
  if (!listed_text(json_field(item, "XADFileName"), bytes_names, member.name)) return false;
  member.kind = entry_kind(item);
  const JsonValue* size = json_field(item, "XADFileSize");
  sized = size != nullptr && json_unsigned(*size, member.size);
  if (!sized) member.size = 0;
  const JsonValue* target = json_field(item, "XADLinkDestination");
  if (target != nullptr && !listed_text(target, bytes_names, member.link_target)) return false;
  encrypted = flag_set(item, "XADIsEncrypted");
  return true;
}

}  // namespace

bool read_lsar_members(std::string_view json, bool bytes_names, long long max_entries, ListedArchive& archive,
                       std::string& error) {
  archive = ListedArchive();
  JsonValue top;
  if (!parse_json(json, top, error)) return false;
  const JsonValue* format = json_field(top, "lsarFormatName");
  const JsonValue* contents = json_field(top, "lsarContents");
  if (format == nullptr || format->kind != JsonKind::STRING || contents == nullptr ||
      contents->kind != JsonKind::ARRAY) {
    error = "not a listing of lsar";
    return false;
  }
  archive.format = format->text;
  const JsonValue* inner = json_field(top, "lsarInnerFormatName");
  if (inner != nullptr && inner->kind == JsonKind::STRING) archive.inner_format = inner->text;
  uint64_t fault = 0;
  const JsonValue* lsar_error = json_field(top, "lsarError");
  archive.faulted = lsar_error != nullptr && (!json_unsigned(*lsar_error, fault) || fault != 0);
  const JsonValue* properties = json_field(top, "lsarProperties");
  archive.encrypted = properties != nullptr && flag_set(*properties, "XADIsEncrypted");
  archive.entries = contents->items.size();
  archive.list.whole = true;
  for (const JsonValue& item : contents->items) {
    if (static_cast<long long>(archive.list.members.size()) > max_entries) break;
    Member member;
    bool sized = false, encrypted = false;
    if (!read_member(item, bytes_names, member, sized, encrypted)) {
      error = "entry " + std::to_string(archive.list.members.size() + 1) + " has no readable name";
      return false;
    }
    archive.encrypted = archive.encrypted || encrypted;
    if (!sized && member.kind == MemberKind::FILE) archive.list.whole = false;
    archive.list.members.push_back(std::move(member));
  }
  return true;
}

}  // namespace adapters
