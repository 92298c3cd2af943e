#include "velcheck/content_extension.hpp"

#include "common/archive_kinds.hpp"
#include "common/content_kind.hpp"
#include "platform/ascii_case.hpp"

namespace {

struct ContentRow {
  ContentKind content;
  int16_t kind;
};

// Which row of the kinds table takes each content; a program has no row of its own.
const ContentRow CONTENT_ROWS[] = {
    {ContentKind::SEVEN_ZIP, KIND_7Z}, {ContentKind::RAR4, KIND_RAR},      {ContentKind::RAR5, KIND_RAR},
    {ContentKind::TAR, KIND_TAR},      {ContentKind::GZIP_TAR, KIND_TGZ},  {ContentKind::BZIP2_TAR, KIND_TBZ},
    {ContentKind::XZ_TAR, KIND_TXZ},   {ContentKind::GZIP, KIND_GZ},       {ContentKind::BZIP2, KIND_BZ2},
    {ContentKind::XZ, KIND_XZ},        {ContentKind::ZIP, KIND_ZIP},       {ContentKind::ARJ, KIND_ARJ},
    {ContentKind::LZH, KIND_LZH},      {ContentKind::ZOO, KIND_ZOO},       {ContentKind::GIF, KIND_GIF},
    {ContentKind::SQZ, KIND_SQZ},      {ContentKind::TD0, KIND_TD0},       {ContentKind::ARC, KIND_ARC},
};

const char* const PROGRAM_EXTENSION = "EXE";

// Extensions that share ARC's bytes: the name's own is kept.
const char* const SAME_BYTES_AS_ARC[] = {"ARC", "PAK", "SDN"};

std::string row_extension(int16_t kind) {
  const ArchiveKindRow* row = find_archive_kind(kind);
  return row == nullptr ? "" : upper_ascii(std::string(row->extension + 1));
}

}  // namespace

std::string content_extension(const std::string& host_path, const std::string& extension) {
  ContentKind content = sniff_file_kind(host_path);
  if (content == ContentKind::DOS_PROGRAM) return PROGRAM_EXTENSION;
  if (content == ContentKind::ARC) {
    for (const char* same : SAME_BYTES_AS_ARC) {
      if (extension == same) return extension;
    }
  }
  for (const ContentRow& row : CONTENT_ROWS) {
    if (row.content == content) return row_extension(row.kind);
  }
  return "";
}

std::string with_content_extension(const std::string& dos_name, const std::string& host_path) {
  size_t dot = dos_name.rfind('.');
  std::string stem = dot == std::string::npos ? dos_name : dos_name.substr(0, dot);
  std::string extension = dot == std::string::npos ? "" : dos_name.substr(dot + 1);
  std::string found = content_extension(host_path, extension);
  return found.empty() ? dos_name : stem + "." + found;
}
