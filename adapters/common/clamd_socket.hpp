#pragma once
// Asking a running clamd, on its local socket, whether it answers.
#include <string>

// True when a clamd listens on the unix socket and answers PING with PONG within a few
// seconds; false for an empty path, a path too long for a socket, or no answer.
bool clamd_answers(const std::string& socket_path);
