#pragma once
// The members an archive declares, read from its headers before any tool sees it, and
// the checks that keep a hostile archive from being unpacked at all.
#include <cstdint>
#include <string>

#include "adapters/archive/header_reader.hpp"
#include "adapters/common/outcome.hpp"

namespace adapters {

// True when a stored path would reach outside the directory it is unpacked in: a leading
// separator, a drive, or a ".." part.
bool path_leaves(const std::string& stored_path);
// The last part of a stored path (the name a flat extraction gives it).
std::string flat_name(const std::string& stored_path);
// The bytes the regular members declare in all (at most UINT64_MAX: the sum saturates).
uint64_t declared_file_bytes(const MemberList& list);
// Checks the members read for names that leave the target or pass through a link member,
// and for file names no flat unpack can write (empty, or with a control character)
// (Outcome::DAMAGED), then against the limits: more members or declared bytes than
// max_members or max_bytes is Outcome::NOT_CHECKED, since honest headers may say so; each
// with a message. Outcome::OK otherwise. The test and the unpack both run it, so neither
// passes what the other would refuse.
Outcome check_members(const MemberList& list);
// Reads the archive's headers with the reader and checks its members.
Outcome read_and_check_members(const std::string& host_path, HeaderReader reader, MemberList& list);

}  // namespace adapters
