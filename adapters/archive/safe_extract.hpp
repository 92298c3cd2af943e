#pragma once
// Flat and safe unpacking. Into an empty target, where the kernel can confine a program's
// writes, the tool unpacks straight into it and may write nowhere else; otherwise it
// unpacks into a private tree inside the target. What it made is walked with lstat;
// links, devices and other special files are dropped; only regular files stay, flat, in
// the target. A member that climbed out of the tree or a link that points outside fails
// the archive, as does one writing more than the limits allow (max_bytes, and what the
// expected members declare); after a failure nothing of the archive stays in the target.
// A tool that fails, or leaves a member short, where a probe write finds no room for what
// is missing has not judged the archive: Outcome::WRITE_FAILED. A confined tool that fails in a way the kernel's rule may have
// caused is run again the private tree's way, so that the confinement never fails a sound
// archive; one whose own code calls the archive damaged is not. A regular file with more
// than one link (a hard link the tool made) fails the archive.
#include <functional>
#include <span>
#include <string>

#include "adapters/archive/header_reader.hpp"
#include "adapters/common/host_tool.hpp"
#include "adapters/common/outcome.hpp"

namespace adapters {

// The tool call that unpacks into a directory (absolute).
using UnpackCall = std::function<ToolCall(const std::string& dir)>;

// Runs the unpacking, checks and moves as above. expected are the members the archive's
// headers declare: a name whose case the tool changed gets its stored case back; when
// expected.whole is set, every regular member must arrive with its declared size.
// tool_codes turn the tool's exit code into an outcome.
Outcome unpack_safely(const UnpackCall& make_call, std::span<const ToolCode> tool_codes,
                      const std::string& target_dir, const MemberList& expected);
// Unpacks as unpack_safely does, in a fresh directory inside scratch_dir, and removes it
// again: a test for a tool whose own test cannot be trusted to read every member.
Outcome trial_unpack(const UnpackCall& make_call, std::span<const ToolCode> tool_codes,
                     const std::string& scratch_dir, const MemberList& expected);

// Tests: always the private tree, as on a kernel that cannot confine writes.
void unpack_without_confinement(bool without);

}  // namespace adapters
