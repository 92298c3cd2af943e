#include "common/archive_kinds.hpp"

#include <algorithm>

#include "platform/ascii_case.hpp"

namespace {

using C = Config;
constexpr DosProgram NO_PROGRAM = {nullptr, nullptr};
constexpr DosProgram SEVEN_ZIP = {&C::seven_zip_path, "7Z.EXE"};

const ArchiveKindRow KINDS[] = {
    {KIND_ZIP, "ZIP", REACH_VELMORO, ".zip", &C::pkzip_path, {&C::pkunzip_path, "PKUNZIP.EXE"},
     {&C::pkzip_path, "PKZIP.EXE"}, 'c', ".ZIP", false},
    {KIND_ARJ, "ARJ", REACH_VELMORO, ".arj", &C::arj_path, {&C::arj_path, "ARJ.EXE"},
     {&C::arj_path, "ARJ.EXE"}, 'a', ".ARJ", false},
    {KIND_LZH, "LZH", REACH_VELMORO, ".lzh", &C::lha_path, {&C::lha_path, "LHA.EXE"},
     {&C::lha_path, "LHA.EXE"}, 'b', ".LZH", false},
    {KIND_PAK, "PAK", REACH_VELMORO, ".pak", &C::pak_path, {&C::pak_path, "PAK.EXE"},
     {&C::pak_path, "PAK.EXE"}, 'd', ".PAK", false},
    // Nothing unpacks an SDN archive; PAK tests it so that it never passes untested.
    {KIND_SDN, "SDN", REACH_VELMORO, ".sdn", &C::pak_path, {&C::pak_path, "PAK.EXE"}, NO_PROGRAM,
     0, nullptr, true},
    {KIND_ZOO, "ZOO", REACH_VELMORO, ".zoo", &C::zoo_path, {&C::zoo_path, "ZOO.EXE"},
     {&C::zoo_path, "ZOO.EXE"}, 'e', ".ZOO", false},
    {KIND_ARC, "ARC", REACH_VELMORO, ".arc", &C::pkpak_path, {&C::pkunpak_path, "PKUNPAK.EXE"},
     {&C::pkpak_path, "PKPAK.EXE"}, 'f', ".ARC", false},
    // A GIF picture has its own stage, which runs even when GIFTEST is absent.
    {KIND_GIF, "GIF", REACH_VELMORO, ".gif", nullptr, NO_PROGRAM, NO_PROGRAM, 0, nullptr, true},
    // A disk image is only checked.
    {KIND_TD0, "TD0", REACH_VELMORO, ".td0", &C::tdcheck_path, {&C::tdcheck_path, "TDCHECK.EXE"},
     NO_PROGRAM, 0, nullptr, true},
    {KIND_SQZ, "SQZ", REACH_VELMORO, ".sqz", &C::sqz_path, {&C::sqz_path, "SQZ.EXE"},
     {&C::sqz_path, "SQZ.EXE"}, 'g', ".SQZ", false},
    // One adapter, beside PKUNZIP, tests and unpacks all of today's formats by their content.
    {KIND_7Z, "7Z", REACH_VELCHECK_ONLY, ".7z", nullptr, SEVEN_ZIP, NO_PROGRAM, 0, nullptr, false},
    {KIND_RAR, "RAR", REACH_VELCHECK_ONLY, ".rar", nullptr, SEVEN_ZIP, NO_PROGRAM, 0, nullptr, false},
    {KIND_TAR, "TAR", REACH_VELCHECK_ONLY, ".tar", nullptr, SEVEN_ZIP, NO_PROGRAM, 0, nullptr, false},
    {KIND_TGZ, "TGZ", REACH_VELCHECK_ONLY, ".tgz", nullptr, SEVEN_ZIP, NO_PROGRAM, 0, nullptr, false},
    {KIND_TBZ, "TBZ", REACH_VELCHECK_ONLY, ".tbz", nullptr, SEVEN_ZIP, NO_PROGRAM, 0, nullptr, false},
    {KIND_TXZ, "TXZ", REACH_VELCHECK_ONLY, ".txz", nullptr, SEVEN_ZIP, NO_PROGRAM, 0, nullptr, false},
    {KIND_GZ, "GZ", REACH_VELCHECK_ONLY, ".gz", nullptr, SEVEN_ZIP, NO_PROGRAM, 0, nullptr, false},
    {KIND_BZ2, "BZ2", REACH_VELCHECK_ONLY, ".bz2", nullptr, SEVEN_ZIP, NO_PROGRAM, 0, nullptr, false},
    {KIND_XZ, "XZ", REACH_VELCHECK_ONLY, ".xz", nullptr, SEVEN_ZIP, NO_PROGRAM, 0, nullptr, false},
};

std::string letter_choices() {
  std::string letters;
  for (const ArchiveKindRow& row : KINDS) {
    if (row.conversion_letter != 0) letters += upper_ascii(std::string(1, row.conversion_letter));
  }
  std::sort(letters.begin(), letters.end());
  return letters + upper_ascii(std::string(1, NO_CONVERSION_LETTER));
}

}  // namespace

std::span<const ArchiveKindRow> archive_kinds() { return KINDS; }

const ArchiveKindRow* find_archive_kind(int16_t kind) {
  for (const ArchiveKindRow& row : KINDS) {
    if (row.kind == kind) return &row;
  }
  return nullptr;
}

const ArchiveKindRow* find_conversion_target(char letter) {
  for (const ArchiveKindRow& row : KINDS) {
    if (row.conversion_letter != 0 && row.conversion_letter == letter) return &row;
  }
  return nullptr;
}

const char* conversion_letter_choices() {
  static const std::string CHOICES = letter_choices();
  return CHOICES.c_str();
}
