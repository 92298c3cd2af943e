// The screen model and its drawing on a terminal, seen through a temporary file that
// stands in for the terminal.
#include <gtest/gtest.h>

#include <cctype>
#include <csignal>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "platform/cp437.hpp"
#include "platform/process.hpp"
#include "platform/screen.hpp"

namespace {

// Receives what the screen draws and hands it back piece by piece.
class TermCapture {
 public:
  TermCapture() : file_(std::tmpfile()) { screen_render_to_fd(fileno(file_)); }
  ~TermCapture() {
    screen_render_to_fd(-1);
    std::fclose(file_);
  }
  // What was written since the last call, without flushing the screen.
  std::string take() {
    std::string bytes;
    std::fseek(file_, consumed_, SEEK_SET);
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file_)) > 0) bytes.append(buffer, n);
    consumed_ += static_cast<long>(bytes.size());
    return bytes;
  }
  // Flushes the screen, then what was written since the last call.
  std::string drawn() {
    screen_flush();
    return take();
  }

 private:
  std::FILE* file_;
  long consumed_ = 0;
};

// A minimal VT terminal that understands what the screen sends, to check that what a
// terminal would show matches the model.
struct FakeTerminal {
  struct Shown {
    std::string glyph = "?";  // never drawn
    int attr = -1;
  };
  Shown cells[SCREEN_ROWS][SCREEN_COLS];
  int row = 1, col = 1, attr = -1;

  void feed(const std::string& bytes) {
    size_t i = 0;
    while (i < bytes.size()) i = bytes[i] == '\x1b' ? control(bytes, i) : glyph(bytes, i);
  }

  size_t control(const std::string& bytes, size_t i) {
    size_t end = i + 2;
    while (end < bytes.size() && !std::isalpha(static_cast<unsigned char>(bytes[end]))) ++end;
    std::string params = bytes.substr(i + 2, end - i - 2);
    char final = bytes[end];
    if (final == 'H') std::sscanf(params.c_str(), "%d;%d", &row, &col);
    if (final == 'm') attr = decode_sgr(params);
    if (final == 'J')
      for (auto& line : cells)
        for (auto& cell : line) cell = {" ", attr};
    return end + 1;
  }

  size_t glyph(const std::string& bytes, size_t i) {
    unsigned char lead = static_cast<unsigned char>(bytes[i]);
    size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (row >= 1 && row <= SCREEN_ROWS && col >= 1 && col <= SCREEN_COLS)
      cells[row - 1][col - 1] = {bytes.substr(i, length), attr};
    ++col;
    return i + length;
  }

  // ANSI colour numbers are red-green-blue, the PC's blue-green-red.
  static int decode_sgr(const std::string& params) {
    static const int PC_OF_ANSI[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    int fg = 7, bg = 0, blink = 0;
    for (size_t start = 0; start <= params.size();) {
      size_t end = params.find(';', start);
      if (end == std::string::npos) end = params.size();
      int n = std::stoi(params.substr(start, end - start));
      if (n == 0) fg = 7, bg = 0, blink = 0;
      if (n >= 30 && n <= 37) fg = PC_OF_ANSI[n - 30];
      if (n >= 90 && n <= 97) fg = 8 + PC_OF_ANSI[n - 90];
      if (n >= 40 && n <= 47) bg = PC_OF_ANSI[n - 40];
      if (n == 5) blink = 0x80;
      start = end + 1;
    }
    return blink | bg << 4 | fg;
  }
};

// The first cell where the fake terminal and the page differ, or "" when none does.
std::string first_difference(const FakeTerminal& term, int page) {
  for (int row = 1; row <= SCREEN_ROWS; ++row)
    for (int col = 1; col <= SCREEN_COLS; ++col) {
      const FakeTerminal::Shown& shown = term.cells[row - 1][col - 1];
      if (shown.glyph != cp437_to_utf8(screen_char_at(page, row, col)) ||
          shown.attr != screen_attr_at(page, row, col))
        return "row " + std::to_string(row) + " col " + std::to_string(col) + " shows '" +
               shown.glyph + "' attr " + std::to_string(shown.attr);
    }
  return "";
}

// A page image in which neighbouring cells differ and every byte value occurs.
std::vector<uint8_t> pattern_image(int seed) {
  std::vector<uint8_t> image(PAGE_BYTES);
  for (int i = 0; i < SCREEN_ROWS * SCREEN_COLS; ++i) {
    image[i * 2] = static_cast<uint8_t>(i * 7 + seed);
    image[i * 2 + 1] = static_cast<uint8_t>(i * 3 + seed);
  }
  return image;
}

void write_at(int row, int col, uint8_t ch, uint8_t attr) {
  screen_set_cursor(row, col);
  screen_write_cell(ch, attr);
}

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { screen_reset(); }
  void TearDown() override {
    screen_render_to_fd(-1);
    screen_reset();
  }
};

TEST_F(ScreenTest, StartsBlankGreyOnBlackWithCursorHome) {
  for (int page = 0; page < SCREEN_PAGES; ++page)
    for (int row = 1; row <= SCREEN_ROWS; ++row) {
      EXPECT_EQ(std::string(SCREEN_COLS, ' '), screen_row_text(page, row));
      for (int col = 1; col <= SCREEN_COLS; ++col) ASSERT_EQ(7, screen_attr_at(page, row, col));
    }
  int row = 0, col = 0;
  screen_get_cursor(row, col);
  EXPECT_EQ(1, row);
  EXPECT_EQ(1, col);
  EXPECT_EQ(0, screen_active_page());
  EXPECT_EQ(0, screen_visible_page());
}

TEST_F(ScreenTest, WriteCellFillsTheActivePageAndLeavesTheCursor) {
  write_at(24, 9, 'A', 0x1F);
  screen_set_active_page(1);
  write_at(25, 80, 0xDB, 0x8C);

  EXPECT_EQ('A', screen_char_at(0, 24, 9));
  EXPECT_EQ(0x1F, screen_attr_at(0, 24, 9));
  EXPECT_EQ(' ', screen_char_at(1, 24, 9));
  EXPECT_EQ(0xDB, screen_char_at(1, 25, 80));
  EXPECT_EQ(0x8C, screen_attr_at(1, 25, 80));
  EXPECT_EQ(' ', screen_char_at(0, 25, 80));
  int row = 0, col = 0;
  screen_get_cursor(row, col);
  EXPECT_EQ(25, row);
  EXPECT_EQ(80, col);
}

TEST_F(ScreenTest, CursorIsClampedToTheScreen) {
  struct Case {
    int row, col, want_row, want_col;
  };
  const Case cases[] = {
      {0, 0, 1, 1}, {26, 81, 25, 80}, {-3, 40, 1, 40}, {12, 200, 12, 80}, {7, 7, 7, 7}};
  for (const Case& c : cases) {
    screen_set_cursor(c.row, c.col);
    int row = 0, col = 0;
    screen_get_cursor(row, col);
    EXPECT_EQ(c.want_row, row) << c.row << "," << c.col;
    EXPECT_EQ(c.want_col, col) << c.row << "," << c.col;
  }
}

TEST_F(ScreenTest, PagesAreSelectedSeparatelyAndOthersIgnored) {
  screen_set_active_page(1);
  screen_set_visible_page(0);
  screen_set_active_page(2);
  screen_set_visible_page(-1);
  EXPECT_EQ(1, screen_active_page());
  EXPECT_EQ(0, screen_visible_page());
}

TEST_F(ScreenTest, CopyPageAndClearWorkOnTheActivePageOnly) {
  std::vector<uint8_t> image = pattern_image(5);
  screen_copy_page(image.data());
  screen_set_active_page(1);
  screen_copy_page(image.data());
  screen_clear();

  for (int row = 1; row <= SCREEN_ROWS; ++row)
    for (int col = 1; col <= SCREEN_COLS; ++col) {
      int offset = ((row - 1) * SCREEN_COLS + col - 1) * 2;
      ASSERT_EQ(image[offset], screen_char_at(0, row, col));
      ASSERT_EQ(image[offset + 1], screen_attr_at(0, row, col));
      ASSERT_EQ(' ', screen_char_at(1, row, col));
      ASSERT_EQ(7, screen_attr_at(1, row, col));
    }
}

TEST_F(ScreenTest, OutsideCellsReadAsZero) {
  EXPECT_EQ(0, screen_char_at(0, 0, 1));
  EXPECT_EQ(0, screen_attr_at(0, 1, 81));
  EXPECT_EQ(0, screen_char_at(2, 1, 1));
  EXPECT_EQ("", screen_row_text(0, 26));
}

TEST(Cp437Test, GlyphsAreTheirUnicodeCharacters) {
  struct Case {
    uint8_t ch;
    const char* utf8;
  };
  const Case cases[] = {{0x00, " "},      {0x01, "☺"}, {0x1F, "▼"}, {'A', "A"},
                        {0x7F, "⌂"},      {0x80, "Ç"}, {0xB3, "│"}, {0xC9, "╔"},
                        {0xDB, "█"},      {0xE1, "ß"}, {0xFE, "■"}, {0xFF, "\xC2\xA0"}};
  for (const Case& c : cases) EXPECT_EQ(c.utf8, cp437_to_utf8(c.ch)) << int(c.ch);
}

TEST(Cp437Test, EveryGlyphIsOneDistinctCharacterButTheTwoBlanks) {
  std::set<std::string_view> seen;
  for (int ch = 0; ch < 256; ++ch) {
    std::string_view glyph = cp437_to_utf8(static_cast<uint8_t>(ch));
    unsigned char lead = static_cast<unsigned char>(glyph[0]);
    size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;
    EXPECT_EQ(length, glyph.size()) << ch;
    seen.insert(glyph);
  }
  EXPECT_EQ(255u, seen.size());  // 0 and 32 both draw as a blank
}

TEST(Cp437Test, TextKeepsAsciiAndControlsAndTurnsHighBytesToGlyphs) {
  EXPECT_EQ(cp437_text_to_utf8("\xDA\xC4\xBF\r\n\xB3 A\x01\t\xDB\xFF"), "┌─┐\r\n│ A\x01\t█\xC2\xA0");
  EXPECT_EQ(cp437_text_to_utf8(std::string("a\0b", 3)), std::string("a\0b", 3));
  EXPECT_EQ(cp437_text_to_utf8(""), "");
}

TEST_F(ScreenTest, CellIsDrawnWithPositionColourAndGlyph) {
  TermCapture capture;
  write_at(24, 9, 'A', 0x1F);
  EXPECT_EQ("\x1b[24;9H\x1b[0;97;44mA\x1b[24;9H", capture.drawn());
}

TEST_F(ScreenTest, AttributesBecomeAnsiColours) {
  struct Case {
    uint8_t attr;
    const char* sgr;
  };
  const Case cases[] = {
      {0x07, "0;37;40"}, {0x04, "0;31;40"},    {0x0C, "0;91;40"}, {0x01, "0;34;40"},
      {0x06, "0;33;40"}, {0x03, "0;36;40"},    {0x0E, "0;93;40"}, {0x08, "0;90;40"},
      {0x40, "0;30;41"}, {0x30, "0;30;46"},    {0x70, "0;30;47"}, {0x8F, "0;97;40;5"},
      {0xF9, "0;94;47;5"}};
  for (const Case& c : cases) {
    screen_reset();
    TermCapture capture;
    write_at(1, 1, 'x', c.attr);
    EXPECT_EQ(std::string("\x1b[1;1H\x1b[") + c.sgr + "mx\x1b[1;1H", capture.drawn())
        << int(c.attr);
  }
}

TEST_F(ScreenTest, RepeatedPositionAndColourAreNotSentAgain) {
  TermCapture capture;
  write_at(5, 1, 'A', 0x07);
  write_at(5, 2, 'B', 0x07);
  write_at(5, 3, 'C', 0x4F);
  write_at(6, 1, 'D', 0x4F);
  EXPECT_EQ("\x1b[5;1H\x1b[0;37;40mAB\x1b[0;97;41mC\x1b[6;1HD\x1b[6;1H", capture.drawn());
  EXPECT_EQ("", capture.drawn());
}

TEST_F(ScreenTest, FlushMovesTheTerminalCursorOnlyWhenItMoved) {
  TermCapture capture;
  screen_set_cursor(3, 4);
  EXPECT_EQ("\x1b[3;4H", capture.drawn());
  EXPECT_EQ("", capture.drawn());
  screen_set_cursor(10, 20);
  EXPECT_EQ("\x1b[10;20H", capture.drawn());
}

TEST_F(ScreenTest, NothingIsDrawnBeforeFlush) {
  TermCapture capture;
  write_at(2, 2, 'A', 0x07);
  EXPECT_EQ("", capture.take());
}

TEST_F(ScreenTest, WritesToTheHiddenPageDrawNothing) {
  TermCapture capture;
  screen_set_active_page(1);
  capture.drawn();
  std::vector<uint8_t> image = pattern_image(3);
  screen_write_cell('Z', 0x1E);
  screen_copy_page(image.data());
  screen_clear();
  EXPECT_EQ("", capture.drawn());
}

TEST_F(ScreenTest, SwitchingPagesRedrawsTheTerminalFromThatPage) {
  std::vector<uint8_t> image0 = pattern_image(0);
  std::vector<uint8_t> image1 = pattern_image(101);
  screen_copy_page(image0.data());
  screen_set_active_page(1);
  screen_copy_page(image1.data());
  TermCapture capture;
  FakeTerminal term;

  screen_set_visible_page(1);
  term.feed(capture.drawn());
  EXPECT_EQ("", first_difference(term, 1));

  screen_set_visible_page(0);
  term.feed(capture.drawn());
  EXPECT_EQ("", first_difference(term, 0));
}

TEST_F(ScreenTest, CopyOntoTheVisiblePageRedrawsIt) {
  TermCapture capture;
  FakeTerminal term;
  std::vector<uint8_t> image = pattern_image(42);
  screen_copy_page(image.data());
  term.feed(capture.drawn());
  EXPECT_EQ("", first_difference(term, 0));
}

TEST_F(ScreenTest, ClearOfTheVisiblePageErasesTheTerminal) {
  TermCapture capture;
  FakeTerminal term;
  std::vector<uint8_t> image = pattern_image(9);
  screen_copy_page(image.data());
  screen_clear();
  std::string output = capture.drawn();
  term.feed(output);
  EXPECT_NE(std::string::npos, output.find("\x1b[2J"));
  EXPECT_EQ("", first_difference(term, 0));
}

// A resized terminal may show anything: the repaint erases it and draws the whole visible
// page (not the page being written), the cursor where the program left it; once per resize.
TEST_F(ScreenTest, AResizeRepaintsTheWholeVisiblePageOnce) {
  screen_watch_resize();
  screen_repaint_if_resized();  // one left by an earlier test
  std::vector<uint8_t> shown = pattern_image(5);
  std::vector<uint8_t> hidden = pattern_image(77);
  screen_copy_page(shown.data());
  screen_set_active_page(1);
  screen_copy_page(hidden.data());
  screen_set_cursor(12, 34);
  TermCapture capture;
  screen_set_visible_page(0);
  capture.drawn();
  EXPECT_FALSE(screen_repaint_if_resized());
  EXPECT_EQ(capture.take(), "") << "nothing is drawn without a resize";

  std::raise(SIGWINCH);
  EXPECT_TRUE(screen_repaint_if_resized());
  std::string output = capture.take();
  FakeTerminal term;
  term.feed(output);
  EXPECT_NE(output.find("\x1b[2J"), std::string::npos);
  EXPECT_EQ(first_difference(term, 0), "");
  EXPECT_EQ(term.row, 12);
  EXPECT_EQ(term.col, 34);
  EXPECT_FALSE(screen_repaint_if_resized());
  EXPECT_EQ(capture.drawn(), "");
}

TEST_F(ScreenTest, TerminalFollowsScatteredWritesAndEndsAtTheCursor) {
  TermCapture capture;
  FakeTerminal term;
  screen_set_visible_page(0);
  for (int i = 0; i < 500; ++i)
    write_at(1 + i * 7 % SCREEN_ROWS, 1 + i * 13 % SCREEN_COLS, static_cast<uint8_t>(i),
             static_cast<uint8_t>(i * 5));
  write_at(25, 80, 0xDB, 0x1F);
  write_at(25, 79, 0xB0, 0x1F);
  screen_set_cursor(12, 40);
  term.feed(capture.drawn());
  EXPECT_EQ("", first_difference(term, 0));
  EXPECT_EQ(12, term.row);
  EXPECT_EQ(40, term.col);
}

TEST_F(ScreenTest, RestoreResetsTheTerminalAndColoursAreSentAgain) {
  TermCapture capture;
  write_at(1, 1, 'A', 0x07);
  capture.drawn();
  screen_restore_terminal();
  EXPECT_EQ("\x1b[0m\x1b[?25h", capture.take());
  write_at(1, 2, 'B', 0x07);
  EXPECT_EQ("\x1b[1;2H\x1b[0;37;40mB\x1b[1;2H", capture.drawn());
}

TEST_F(ScreenTest, ExitFlushesTheScreenAndRestoresTheTerminal) {
  struct Exited {
    int code;
  };
  TermCapture capture;
  process_set_exit_hook([](int code) { throw Exited{code}; });
  write_at(3, 3, 'Q', 0x07);
  int code = -1;
  try {
    process_exit(4);
  } catch (const Exited& exited) {
    code = exited.code;
  }
  process_set_exit_hook(nullptr);
  EXPECT_EQ(4, code);
  EXPECT_EQ("\x1b[3;3H\x1b[0;37;40mQ\x1b[3;3H\x1b[0m\x1b[?25h", capture.take());
}

}  // namespace
