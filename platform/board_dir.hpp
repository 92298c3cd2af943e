#pragma once
// The board's directory, where velmoro runs, handed to the programs it starts: some run
// inside the work directory and still read the board's own settings.
constexpr const char* BOARD_DIR_VARIABLE = "VELMORO_BOARD_DIR";
