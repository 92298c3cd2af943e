#pragma once
// The members an archive declares, read from its headers before any tool sees it, and
// the checks that keep a hostile archive from being unpacked at all.
#include <cstdint>
#include <string>
#include <vector>

#include "adapters/archive/archive_file.hpp"
#include "adapters/common/outcome.hpp"

enum MemberKind { MEMBER_FILE, MEMBER_DIRECTORY, MEMBER_LINK, MEMBER_OTHER };

struct Member {
  std::string name;         // the stored path, '/' or '\' between its parts
  MemberKind kind = MEMBER_FILE;
  uint64_t size = 0;        // the original size the header declares
  std::string link_target;  // for a link, when the archive holds it readably
};

enum ScanResult {
  SCAN_OK,
  SCAN_DAMAGED,   // not this format, a bad header, or truncated
  SCAN_TOO_MANY,  // more entries than the limit (the walk stopped there)
  SCAN_ENCRYPTED, // a member is encrypted (its name in problem): it cannot be tested
};

struct MemberList {
  std::vector<Member> members;
  std::string problem;  // why the scan failed, for the message
  uint64_t start = 0;   // where the archive proper starts (after a self-extractor's program)
  bool whole = false;   // every regular member must be unpacked whole (set by the reader of its format)
};

// Reads the members of an archive of one format; stops after max_entries + 1 entries.
using ArchiveScanner = ScanResult (*)(const ArchiveFile& file, MemberList& list, long long max_entries);

ScanResult scan_zip(const ArchiveFile& file, MemberList& list, long long max_entries);
ScanResult scan_arj(const ArchiveFile& file, MemberList& list, long long max_entries);
ScanResult scan_lzh(const ArchiveFile& file, MemberList& list, long long max_entries);
ScanResult scan_arc(const ArchiveFile& file, MemberList& list, long long max_entries);
ScanResult scan_zoo(const ArchiveFile& file, MemberList& list, long long max_entries);

// True when a stored path would reach outside the directory it is unpacked in: a leading
// separator, a drive, or a ".." part.
bool path_leaves(const std::string& stored_path);
// True when a link stored at link_path with that target points outside the directory the
// archive is unpacked in: an absolute target, a drive, or more ".." parts than the link's
// own directory is deep ("dir2/link -> ../file1" stays inside).
bool link_leaves(const std::string& link_path, const std::string& target);
// The last part of a stored path (the name a flat extraction gives it).
std::string flat_name(const std::string& stored_path);
// Checks the scanned members against the limits and for names that leave the target or
// pass through a link member; OUTCOME_DAMAGED (with a message) or OUTCOME_OK.
Outcome check_members(const MemberList& list);
// Scans the archive with the scanner and checks its members.
Outcome scan_and_check(const std::string& host_path, ArchiveScanner scanner, MemberList& list);
