#pragma once
// Ending the process. Tests replace the ending with a hook that must not return.
#include <functional>

// Flushes the screen, leaves the terminal usable and ends with the code.
[[noreturn]] void process_exit(int code);
// Installs a replacement for the ending (tests); an empty function restores it.
void process_set_exit_hook(std::function<void(int)> hook);
// Leaves the terminal usable on normal exit and on fatal signals; done once at start.
void process_install_terminal_guard();
