#pragma once
// Lowering a caller's access through the board's utility.

// Lowers the caller's access levels after a virus.
void lower_user_access();
