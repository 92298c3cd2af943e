#pragma once
// The one text-output primitive of the screen programs.
#include <string>

// Colour numbers of the PC text palette that the programs use.
constexpr int COLOR_BLACK = 0;
constexpr int COLOR_BLUE = 1;
constexpr int COLOR_GREEN = 2;
constexpr int COLOR_RED = 4;
constexpr int COLOR_LIGHT_GREY = 7;
constexpr int COLOR_LIGHT_BLUE = 9;
constexpr int COLOR_LIGHT_GREEN = 10;
constexpr int COLOR_LIGHT_CYAN = 11;
constexpr int COLOR_LIGHT_RED = 12;
constexpr int COLOR_YELLOW = 14;
constexpr int COLOR_WHITE = 15;

// Writes the text from (row, column) with attribute background * 16 + foreground, plus 128
// when blink is exactly 1; control characters appear as glyphs. The cursor ends just after
// the last character.
void show_text(int row, int column, int foreground, int background, int blink,
               const std::string& text);
