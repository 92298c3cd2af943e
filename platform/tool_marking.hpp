#pragma once
// Marking every process a run starts, so that a later run can find and stop those that
// outlived it. The mark is an environment entry, which every descendant inherits whatever
// process group or session it is in, and which /proc shows as the process started.
#include <string>

// The environment entry's name; its value names the run's work directory.
constexpr const char* TOOL_MARK_NAME = "VELMORO_WORK";
// How long the stopped processes get to disappear before the stop is given up.
constexpr int TOOL_STOP_WAIT_MS = 5000;

// Every process started from now on carries the mark with this value (a host path; a
// relative one is taken from the current directory).
void mark_started_tools(const std::string& value);
// Sends SIGKILL to every process of ours (never to this process or its ancestors) that
// carries the mark with this value, again until none is left, and waits for them to be
// gone (a zombie counts as gone: it writes nothing). Returns how many were stopped, or -1
// when some were still there after wait_ms.
int stop_marked_tools(const std::string& value, int wait_ms);
