#pragma once
// How a Debian tool's run turns into an outcome.
#include <span>

#include "adapters/common/host_tool.hpp"
#include "adapters/common/outcome.hpp"

namespace adapters {

// The outcome of the run: an exit code through the tool's table; a kill for a limit is
// damage (an archive that unpacks too big); an interrupt, or a tool ended by SIGINT, SIGTERM,
// SIGHUP or SIGQUIT, is an interruption;
// a hang, a crash or a tool that cannot start is a failure.
Outcome tool_outcome(const ToolRun& run, std::span<const ToolCode> codes);

}  // namespace adapters
