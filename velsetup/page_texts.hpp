#pragma once
// The fixed texts of the six page images. A prompt is written in a small markup: text in
// braces after a colour letter takes that colour, everything else is bright white.
//   {y...} yellow   {c...} light cyan   {w...} light green (warnings)
//   {g...} green (remarks)   {r...} light red
#include <vector>

constexpr int PAGE_COUNT = 5;
constexpr int PAGE_EXIT = 15;

struct PromptText {
  int row;
  int col;
  const char* markup;
};

// A run of fill characters followed by a text; the last piece has no text.
struct FooterPiece {
  int fill;
  const char* text;
};

struct PageText {
  int number;           // 1 to 5, or PAGE_EXIT
  const char* heading;  // row 4, underlined on row 5
  std::vector<PromptText> prompts;
  std::vector<FooterPiece> footer;  // row 25; empty on the exit page
};

// The texts of page 1 to 5 or PAGE_EXIT; nullptr for any other number.
const PageText* page_text(int page);
