#pragma once
// Confining a child program's writes to one directory tree with the kernel's Landlock
// rules: below the directory it may create, write, rename and remove files, directories
// and links; anywhere else it may only read and run programs. It can make no device,
// pipe or socket file anywhere.
//
// A child that reads hostile input can be shut in further, as far as this kernel's rule
// sets reach (each right is dropped silently where the kernel lacks it): no TCP bind or
// connect, no ioctl on a device it opens, no abstract Unix socket and no signal outside
// the child's own programs.
#include <string>
#include <vector>

// True when this kernel can confine writes so (Landlock with path rules); asked once.
bool write_confinement_available();
// A rule set allowing writes below dir (and to /dev/null) only, as a descriptor to hand to
// confine_this_thread; -1 when it cannot be made.
int make_write_rules(const std::string& dir);
// The same, shut in as far as the kernel can: dir "" allows writes to /dev/null only.
// The terminals (device paths) may be written too, but take no ioctl from a descriptor
// opened under the rules.
int make_shut_in_rules(const std::string& dir, const std::vector<std::string>& terminals = {});
// Puts the calling thread, and every program it starts from now on, under the rules; a
// thread cannot leave them again. False when the kernel refused.
bool confine_this_thread(int rules);
// The kernel's Landlock rule-set version (each right above names the one that brought it);
// below 1 without Landlock.
int confinement_rule_set_version();
// Tests: acts as on a kernel without Landlock.
void write_confinement_force_unavailable(bool unavailable);
