#pragma once
// Where the scanners find a running clamd: a local socket ("/var/run/clamav/clamd.ctl")
// or a TCP address ("tcp:HOST:PORT", so that several boards share one clamd), and
// asking it whether it answers.
#include <string>

namespace adapters {

// True when a clamd listens at the setting's address and answers PING with PONG within a
// few seconds; false for an empty or bad setting, or no answer.
bool clamd_answers(const std::string& setting);

}  // namespace adapters
