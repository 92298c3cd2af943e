#pragma once
// The keyboard terminal's own modes, saved before the program changes them, so that every
// way of ending can put them back.
#include <termios.h>

// Remembers the descriptor's modes; one that is no terminal (or -1) leaves none saved.
void terminal_modes_save(int fd);
// The terminal whose modes were saved, or -1.
int terminal_modes_fd();
const termios& terminal_saved_modes();
// Sets the saved terminal's modes; nothing without one.
void terminal_modes_apply(const termios& modes);
// True when the modes were changed since they were saved or last restored.
bool terminal_modes_changed();
// Puts the saved modes back if they were changed. Safe in a signal handler.
void terminal_modes_restore();
