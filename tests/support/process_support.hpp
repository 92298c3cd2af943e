#pragma once
// Looking at processes a test did not start itself: those a tool left behind.
#include <sys/types.h>

#include <string>
#include <vector>

// True once the process has ended (a zombie that nobody reaps counts as ended), waiting
// at most about three seconds.
bool wait_until_gone(pid_t pid);
// The live processes (zombies left out) whose command line holds the text.
std::vector<pid_t> processes_naming(const std::string& text);
