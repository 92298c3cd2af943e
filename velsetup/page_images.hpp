#pragma once
// The six finished page images and their drawing by one block copy.
#include <cstdint>

#include "platform/screen.hpp"

// 25 rows of 80 cells, row after row; each cell the character and its attribute.
struct PageImage {
  uint8_t cells[PAGE_BYTES];
};

// The image of page 1 to 5 or PAGE_EXIT, built on first use; nullptr for any other page.
const PageImage* page_image(int page);
// Clears the screen (cursor on row 1, column 1), then copies the page's image whole onto
// it; the copy leaves the cursor alone. Any other page number only clears.
void show_page(int page);
