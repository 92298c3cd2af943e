#include "velsetup/page_images.hpp"

#include <string>

#include "velsetup/page_texts.hpp"
#include "velsetup/setup_screen.hpp"

namespace {

constexpr uint8_t BLANK = ' ';
constexpr uint8_t FOOTER_FILL = 177;
constexpr int INDICATOR_COL = 62;
constexpr int FOOTER_ROW = 25;

struct MarkupColour {
  char letter;
  uint8_t attr;
};

constexpr MarkupColour MARKUP_COLOURS[] = {
    {'y', ATTR_YELLOW}, {'c', ATTR_LIGHT_CYAN}, {'w', ATTR_LIGHT_GREEN},
    {'g', ATTR_GREEN},  {'r', ATTR_LIGHT_RED},
};

uint8_t markup_attr(char letter) {
  for (const MarkupColour& colour : MARKUP_COLOURS)
    if (colour.letter == letter) return colour.attr;
  return ATTR_WHITE;
}

// Cells outside the screen are dropped.
void put_cell(PageImage& image, int row, int col, uint8_t ch, uint8_t attr) {
  if (row < 1 || row > SCREEN_ROWS || col < 1 || col > SCREEN_COLS) return;
  uint8_t* cell = image.cells + ((row - 1) * SCREEN_COLS + (col - 1)) * 2;
  cell[0] = ch;
  cell[1] = attr;
}

// Returns the column after the text.
int put_text(PageImage& image, int row, int col, uint8_t attr, const std::string& text) {
  for (unsigned char ch : text) put_cell(image, row, col++, ch, attr);
  return col;
}

void put_markup(PageImage& image, const PromptText& prompt) {
  uint8_t attr = ATTR_WHITE;
  int col = prompt.col;
  for (const char* p = prompt.markup; *p; ++p) {
    if (*p == '{' && p[1]) {
      attr = markup_attr(*++p);
    } else if (*p == '}') {
      attr = ATTR_WHITE;
    } else {
      put_cell(image, prompt.row, col++, static_cast<uint8_t>(*p), attr);
    }
  }
}

void put_footer(PageImage& image, const std::vector<FooterPiece>& footer) {
  int col = 1;
  for (const FooterPiece& piece : footer) {
    col = put_text(image, FOOTER_ROW, col, ATTR_LIGHT_CYAN, std::string(piece.fill, FOOTER_FILL));
    if (piece.text) col = put_text(image, FOOTER_ROW, col, ATTR_LIGHT_CYAN, piece.text);
  }
}

PageImage build_image(const PageText& text) {
  PageImage image;
  for (int row = 1; row <= SCREEN_ROWS; ++row)
    for (int col = 1; col <= SCREEN_COLS; ++col) put_cell(image, row, col, BLANK, ATTR_ANSWER);
  put_text(image, 1, 1, ATTR_WHITE, SETUP_TITLE);
  if (text.number != PAGE_EXIT) {
    std::string indicator =
        "Page " + std::to_string(text.number) + " of " + std::to_string(PAGE_COUNT);
    put_text(image, 1, INDICATOR_COL, ATTR_PAGE_INDICATOR, indicator);
  }
  put_text(image, 2, 1, ATTR_YELLOW, SETUP_NOTICE);
  std::string heading = text.heading;
  put_text(image, 4, 1, ATTR_LIGHT_GREEN, heading);
  put_text(image, 5, 1, ATTR_LIGHT_GREEN, std::string(heading.size(), '-'));
  for (const PromptText& prompt : text.prompts) put_markup(image, prompt);
  put_footer(image, text.footer);
  return image;
}

// Index 0 to 4 for pages 1 to 5, 5 for the exit page.
int image_index(int page) { return page == PAGE_EXIT ? PAGE_COUNT : page - 1; }

}  // namespace

const PageImage* page_image(int page) {
  static PageImage images[PAGE_COUNT + 1];
  static bool built = false;
  const PageText* text = page_text(page);
  if (!text) return nullptr;
  if (!built) {
    for (int n = 1; n <= PAGE_COUNT; ++n) images[image_index(n)] = build_image(*page_text(n));
    images[image_index(PAGE_EXIT)] = build_image(*page_text(PAGE_EXIT));
    built = true;
  }
  return &images[image_index(page)];
}

void show_page(int page) {
  clear_setup_screen();
  const PageImage* image = page_image(page);
  if (image) screen_copy_page(image->cells);
}
