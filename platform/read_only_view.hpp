#pragma once
// A read-only view of the whole system for a child that reads hostile input, built by
// bubblewrap in user, mount, process-id and network namespaces of its own: / bound
// read-only, at most one directory bound writable, a minimal /dev and /proc of its own, no
// network but its own loopback, a session of its own, and the child dying with its parent.
// Unlike Landlock rules, the read-only view also refuses changing the mode or times of a
// file outside the writable directory.
#include <string>
#include <vector>

constexpr const char* READ_ONLY_VIEW_PROGRAM = "/usr/bin/bwrap";
// bubblewrap reports a child ended by a signal as this plus the signal's number.
constexpr int READ_ONLY_VIEW_SIGNAL_BASE = 128;

// True when the program is installed; whether the kernel lets it build the view is only
// known by trying (see spawn.cpp).
bool read_only_view_installed();
// The argument words that run program (with argv, argv[0] first) under the view, writable
// only below writable_dir ("" nowhere but /dev/null), in work_dir ("" keeps ours).
std::vector<std::string> read_only_view_words(const std::string& writable_dir, const std::string& work_dir,
                                              const std::string& program, const std::vector<std::string>& argv);
