#pragma once
// The run of velsetup from start to end: a new installation or an edit of the existing file.

// Works on velmoro.cfg in the current directory; returns the exit code (0 done, 1 refused
// or failed).
int velsetup_main();
