// The six page images of velsetup: texts, colours, footers and the block copy that draws
// them; and where show_page_values paints the values.
#include <cstring>

#include "platform/screen.hpp"
#include "tests/support/velsetup_fixture.hpp"
#include "velsetup/item_table.hpp"
#include "velsetup/page_images.hpp"
#include "velsetup/page_texts.hpp"

namespace {

using PagesTest = SetupTest;

struct PageRow {
  int page;
  int row;
  const char* text;
};

// Every prompt row character for character.
const PageRow PROMPT_ROWS[] = {
    {1, 6, "(1) Drive & path for temporary directory (MUST NOT EXIST!):"},
    {1, 8, "(2) Drive & path to ARJ.EXE: (ARJ archive format)"},
    {1, 10, "(3) Drive & path to LHA.EXE: (LZH archive format)"},
    {1, 12, "(4) Drive & path to PKUNZIP.EXE and PKZIP.EXE: (ZIP archive format)"},
    {1, 14, "(5) Drive & path to PAK.EXE: (PAK archive format)"},
    {1, 16, "(6) Drive & path to ZOO.EXE: (ZOO archive format)"},
    {1, 18, "(7) Drive & path to PKUNPAK.EXE and PKPAK.EXE: (ARC archive format)"},
    {1, 20, "(8) Drive & path to SQZ.EXE: (SQZ archive format)"},
    {2, 6, "(1) Drive & path to SCAN.EXE, NETSCAN.EXE, or NAV.EXE WITH FILENAME or NONE:"},
    {2, 8, "(2) Command line params for Scan, NetScan, Norton AV or NONE (Default params):"},
    {2, 10, "(3) Drive & path to GIFTEST.EXE:"},
    {2, 12, "(4) Drive & path to RECOM.EXE:"},
    {2, 14, "(5) Drive & path to TDCHECK.EXE:"},
    {2, 16, "(6) Drive & path to an EXISTING directory where failed files will be moved to:"},
    {3, 6, "(1) Archive format conversion - Do you want to convert to:"},
    {3, 7, "      A)ARJ, B)LZH, C)ZIP, D)PAK, E)ZOO, F)ARC, G)SQZ or H)No conversion?"},
    {3, 9, "(2) If you have registered PKZIP, do you want to add Auth. Verification?"},
    {3, 11, "(3) ZIP & ARJ comments - Do you want to:"},
    {3, 12, "      A)Strip comments, B)Replace comments, or C)None?"},
    {3, 14, "(4) Date testing files inside archives -"},
    {3, 15, "      Delete if how many file dates are before year below? (0 skips test)"},
    {3, 16, "(5)   If testing, year to check for? (YYYY)"},
    {3, 18, "(6) Adding a file to archives (BBS ad, etc.) - Type NONE to skip"},
    {3, 19, "      What file should be added?"},
    {3, 21, "(7) If a file fails, A)Delete it, or B)Move it to holding directory?"},
    {3, 23, "(8) Display status line during processing?"},
    {4, 6, "(1) Drive & path to VALIDATE.EXE:"},
    {4, 8, "(2) Drive & path to SLMAIL.EXE:"},
    {4, 10, "(3) Drive & path to the file UPLIST.BBS (Searchlight home directory):"},
    {4, 12, "(4) Do you want reports sent to you via SLMail?"},
    {4, 13, "For 5 & 6, enter multi-word names with underscore as separator - Ex. JOE_SMITH"},
    {4, 14, "(5)   Send to user (#1):"},
    {4, 15, "(6)   Send to user (#2), or type NONE:"},
    {4, 16, "(7) If a virus is detected in an upload, lower the user's"},
    {4, 17, "      A)Files access, B)BBS access, C)Both, or D)Don't change access?"},
    {4, 18, "(8)   If A or C, lower Files access to:"},
    {4, 19, "(9)   If B or C, lower BBS access to:"},
    {4, 20,
     "(A) Replace long descrip. with contents of DESC.SDI (NOT\xFF"
     "FOR\xFF"
     "SL 3.5+!)?"},
    {5, 6, "(1) What is the minimum resolution/colors to accept?      x     x"},
    {5, 7, "(2) Do you want to accept GIFLite'd GIF's?"},
    {PAGE_EXIT, 6, "Would you like to A)SAVE changes, B)DISCARD changes, or C)CANCEL?"},
};

struct Colouring {
  int page;
  int row;
  const char* part;  // its last occurrence in the row; every cell of it has the attribute
  uint8_t attr;
};

const Colouring COLOURINGS[] = {
    {1, 6, "MUST NOT EXIST!", 0x0A},
    {1, 6, "(1)", 0x0E},
    {1, 6, " Drive & path for temporary directory (", 0x0F},
    {1, 6, "):", 0x0F},
    {1, 8, "ARJ.EXE", 0x0B},
    {1, 8, ": (", 0x0F},
    {1, 8, "ARJ archive format", 0x02},
    {1, 8, ")", 0x0F},
    {1, 12, "PKUNZIP.EXE", 0x0B},
    {1, 12, " and ", 0x0F},
    {1, 12, "PKZIP.EXE", 0x0B},
    {1, 18, "PKUNPAK.EXE", 0x0B},
    {1, 18, "PKPAK.EXE", 0x0B},
    {1, 20, "SQZ archive format", 0x02},
    {2, 6, "SCAN.EXE", 0x0B},
    {2, 6, "NETSCAN.EXE", 0x0B},
    {2, 6, "NAV.EXE", 0x0B},
    {2, 6, "WITH FILENAME", 0x0A},
    {2, 6, "NONE", 0x0B},
    {2, 8, "Scan", 0x0B},
    {2, 8, "NetScan", 0x0B},
    {2, 8, "Norton AV", 0x0B},
    {2, 8, "NONE", 0x0B},
    {2, 8, " (Default params):", 0x0F},
    {2, 10, "GIFTEST.EXE", 0x0B},
    {2, 14, "TDCHECK.EXE", 0x0B},
    {2, 16, "EXISTING", 0x0A},
    {3, 7, "A)", 0x0E},
    {3, 7, "ARJ", 0x0B},
    {3, 7, ", ", 0x0F},
    {3, 7, "G)", 0x0E},
    {3, 7, " or ", 0x0F},
    {3, 7, "H)", 0x0E},
    {3, 7, "No conversion", 0x0B},
    {3, 7, "?", 0x0F},
    {3, 12, "Strip comments", 0x0B},
    {3, 12, "C)", 0x0E},
    {3, 12, "None", 0x0B},
    {3, 16, "(5)   ", 0x0E},
    {3, 16, "If testing", 0x0F},
    {3, 21, "(7)", 0x0E},
    {3, 21, "B)", 0x0E},
    {3, 21, "Move it to holding directory", 0x0B},
    {4, 6, "VALIDATE.EXE", 0x0B},
    {4, 10, "UPLIST.BBS", 0x0B},
    {4, 10, "Searchlight home directory", 0x02},
    {4, 10, "):", 0x0F},
    {4, 12, "SLMail", 0x0B},
    {4, 13, "For 5 & 6, enter multi-word names with underscore as separator - Ex. JOE_SMITH", 0x0C},
    {4, 14, "(5)   ", 0x0E},
    {4, 15, "(6)   ", 0x0E},
    {4, 17, "D)", 0x0E},
    {4, 17, "Don't change access", 0x0B},
    {4, 18, "(8)   ", 0x0E},
    {4, 19, "(9)   ", 0x0E},
    {4, 20, "(A)", 0x0E},
    {4, 20,
     "NOT\xFF"
     "FOR\xFF"
     "SL 3.5+!",
     0x0A},
    {4, 20, " Replace long descrip. with contents of DESC.SDI (", 0x0F},
    {4, 20, ")?", 0x0F},
    {5, 7, "(2)", 0x0E},
    {PAGE_EXIT, 6, "Would you like to ", 0x0F},
    {PAGE_EXIT, 6, "A)", 0x0E},
    {PAGE_EXIT, 6, "SAVE", 0x0B},
    {PAGE_EXIT, 6, " changes, ", 0x0F},
    {PAGE_EXIT, 6, "DISCARD", 0x0B},
    {PAGE_EXIT, 6, "C)", 0x0E},
    {PAGE_EXIT, 6, "CANCEL", 0x0B},
};

struct Frame {
  int page;
  const char* heading;
  std::string footer;
};

std::string fill(int count) { return std::string(count, '\xB1'); }

const Frame FRAMES[] = {
    {1, "Directories/Drives",
     fill(7) + "Pick # to edit" + fill(6) + "<PgDn> = next page" + fill(6) +
         "<ESC> to save or quit" + fill(7)},
    {2, "Directories/Drives continued",
     fill(2) + "Pick # to edit" + fill(1) + "<PgDn> = next page" + fill(1) + "<PgUp> = prior page" +
         fill(1) + "<ESC> to save or quit" + fill(2)},
    {3, "Options Setup",
     fill(2) + "Pick # to edit" + fill(1) + "<PgDn> = next page" + fill(1) + "<PgUp> = prior page" +
         fill(1) + "<ESC> to save or quit" + fill(2)},
    {4, "Searchlight(C) BBS Setup",
     fill(2) + "Pick # to edit" + fill(1) + "<PgDn> = next page" + fill(1) + "<PgUp> = prior page" +
         fill(1) + "<ESC> to save or quit" + fill(2)},
    {5, "GIF Processing Setup",
     fill(7) + "Pick # to edit" + fill(6) + "<PgUp> = prev page" + fill(6) +
         "<ESC> to save or quit" + fill(7)},
};

}  // namespace

TEST_F(PagesTest, PromptRowsAreTheFixedTexts) {
  for (const PageRow& expected : PROMPT_ROWS) {
    show_page(expected.page);
    EXPECT_EQ(row(expected.row), expected.text)
        << "page " << expected.page << " row " << expected.row;
  }
}

TEST_F(PagesTest, HighlightsWarningsRemarksAndChoiceLetters) {
  for (const Colouring& colouring : COLOURINGS) {
    show_page(colouring.page);
    std::string text = row(colouring.row);
    size_t at = text.rfind(colouring.part);  // the last one: ")" ends a remark
    ASSERT_NE(at, std::string::npos) << colouring.part;
    for (size_t i = 0; i < std::strlen(colouring.part); ++i)
      EXPECT_EQ(attr(colouring.row, static_cast<int>(at + i) + 1), colouring.attr)
          << "page " << colouring.page << " row " << colouring.row << " \"" << colouring.part
          << "\" cell " << i;
  }
}

TEST_F(PagesTest, TitleIndicatorHeadingAndFooterOfEveryPage) {
  for (const Frame& frame : FRAMES) {
    show_page(frame.page);
    std::string heading = frame.heading;
    EXPECT_EQ(cells(1, 1, 34), "Velmoro 1.5 Configuration Utility ");
    EXPECT_EQ(attr(1, 1), 0x0F);
    EXPECT_EQ(cells(1, 61, 13), " Page " + std::to_string(frame.page) + " of 5 ");
    for (int col = 62; col <= 72; ++col) EXPECT_EQ(attr(1, col), 0x1F) << frame.page << " " << col;
    EXPECT_NE(attr(1, 61), 0x1F);
    EXPECT_NE(attr(1, 73), 0x1F);
    EXPECT_FALSE(row(2).empty());
    EXPECT_EQ(attr(2, 1), 0x0E);
    EXPECT_EQ(row(4), heading);
    EXPECT_EQ(row(5), std::string(heading.size(), '-'));
    EXPECT_EQ(attr(4, 1), 0x0A);
    EXPECT_EQ(attr(5, static_cast<int>(heading.size())), 0x0A);
    EXPECT_EQ(row(25), frame.footer) << frame.page;
    EXPECT_EQ(frame.footer.size(), 79u);
    for (int col = 1; col <= 79; ++col) EXPECT_EQ(attr(25, col), 0x0B) << frame.page << " " << col;
    EXPECT_EQ(ch(25, 80), ' ');
    // Prompt rows not listed stay blank, so the values have room.
    EXPECT_EQ(row(7 + (frame.page == 3 || frame.page == 5 ? 1 : 0)), "") << frame.page;
  }
}

TEST_F(PagesTest, ExitPageHasNoIndicatorAndNoFooter) {
  show_page(PAGE_EXIT);
  EXPECT_EQ(row(1), "Velmoro 1.5 Configuration Utility");
  EXPECT_NE(attr(1, 62), 0x1F);
  EXPECT_EQ(row(4), "Exitting...");
  EXPECT_EQ(row(5), "-----------");
  EXPECT_EQ(attr(5, 11), 0x0A);
  EXPECT_EQ(row(25), "");
}

TEST_F(PagesTest, ShowPageClearsThenCopiesTheWholeImage) {
  for (int page : {1, 2, 3, 4, 5, PAGE_EXIT}) {
    screen_set_cursor(12, 40);
    screen_write_cell('#', 0x4F);  // left over from before
    show_page(page);
    const PageImage* image = page_image(page);
    ASSERT_NE(image, nullptr);
    for (int r = 1; r <= SCREEN_ROWS; ++r)
      for (int c = 1; c <= SCREEN_COLS; ++c) {
        const uint8_t* cell = image->cells + ((r - 1) * SCREEN_COLS + (c - 1)) * 2;
        ASSERT_EQ(ch(r, c), cell[0]) << page << " " << r << " " << c;
        ASSERT_EQ(attr(r, c), cell[1]) << page << " " << r << " " << c;
      }
    expect_cursor(1, 1);
  }
  // Any other number leaves only the cleared screen.
  show_page(1);
  show_page(7);
  EXPECT_EQ(page_image(7), nullptr);
  for (int r = 1; r <= SCREEN_ROWS; ++r) EXPECT_EQ(row(r), "") << r;
  EXPECT_EQ(attr(1, 1), 0x07);
}

struct ValuePlace {
  int page;
  int row;
  int col;
  const char* text;
};

TEST_F(PagesTest, ValuesArePaintedAtTheirPlacesInLightBlue) {
  const ValuePlace places[] = {
      {1, 7, 1, "C:\\012VLTMP\\"},
      {1, 21, 1, "C:\\UTIL\\"},
      {2, 7, 1, "C:\\UTIL\\SCAN.EXE"},
      {2, 9, 1, "NONE"},
      {2, 17, 1, "C:\\KESTMOOR\\FAILED"},
      {3, 7, 75, "C"},
      {3, 9, 74, "N"},
      {3, 12, 56, "B"},
      {3, 15, 75, "5"},
      {3, 16, 45, "1985"},
      {3, 19, 34, "NONE"},
      {3, 21, 70, "A"},
      {3, 23, 44, "Y"},
      {4, 7, 1, "C:\\BBS\\"},
      {4, 12, 49, "Y"},
      {4, 14, 26, "SYSOP"},
      {4, 15, 40, "NONE"},
      {4, 17, 71, "C"},
      {4, 18, 41, "1"},
      {4, 19, 39, "1"},
      {4, 20, 73, "Y"},
      {5, 6, 54, "320"},
      {5, 6, 60, "200"},
      {5, 6, 66, "256"},
      {5, 7, 44, "N"},
  };
  for (const ValuePlace& place : places) {
    show_page(place.page);
    show_page_values(place.page);
    std::string text = place.text;
    EXPECT_EQ(cells(place.row, place.col, static_cast<int>(text.size())), text)
        << "page " << place.page << " row " << place.row;
    EXPECT_EQ(attr(place.row, place.col), 0x09) << place.text;
    expect_cursor(24, 1);
  }
  show_page(5);
  show_page_values(5);
  EXPECT_EQ(row(6), "(1) What is the minimum resolution/colors to accept? 320  x200  x256");
  screen_set_cursor(3, 3);
  show_page_values(PAGE_EXIT);
  expect_cursor(24, 1);
}
