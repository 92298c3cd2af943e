#include "platform/screen.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/cp437.hpp"

namespace {

constexpr uint8_t BLANK_CHAR = 32;
constexpr uint8_t BLANK_ATTR = 7;
constexpr int UNKNOWN = -1;
// Output is written in pieces of about this size so a full redraw never piles up.
constexpr size_t PENDING_LIMIT = 16384;
// PC colour numbers run blue-green-red from bit 0, ANSI ones red-green-blue.
constexpr int ANSI_OF_PC[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr char RESTORE_SEQUENCE[] = "\x1b[0m\x1b[?25h";

struct Cell {
  uint8_t ch;
  uint8_t attr;
};

// What the programs wrote; it is the screen whether or not anything is drawn.
struct Model {
  Cell cells[SCREEN_PAGES][SCREEN_ROWS][SCREEN_COLS];
  int row;      // cursor, 1-based; set by screen_set_cursor
  int col;
  int active;   // page written to; set by screen_set_active_page
  int visible;  // page drawn; set by screen_set_visible_page
};

// What the terminal is known to show, so that no sequence is sent twice.
struct Terminal {
  bool owned = false;      // screen_open_terminal opened the descriptor and closes it
  std::string pending;     // drawn output not yet written; sent by screen_flush
  int attr = UNKNOWN;      // the terminal's current SGR colours as a PC attribute
  int row = UNKNOWN;       // the terminal's cursor while drawing
  int col = UNKNOWN;
  int placed_row = UNKNOWN;  // where the last flush left the cursor
  int placed_col = UNKNOWN;
};

constexpr Model blank_model() {
  Model model{};
  for (auto& page : model.cells)
    for (auto& row : page)
      for (auto& cell : row) cell = {BLANK_CHAR, BLANK_ATTR};
  model.row = 1;
  model.col = 1;
  return model;
}

constinit Model g_model = blank_model();
Terminal g_term;
// The drawing descriptor; atomic because the signal handlers read it.
std::atomic<int> g_fd{-1};
// Set by screen_restore_terminal, which may run in a signal handler and so cannot
// touch g_term; the next drawing forgets the colours it reset.
std::atomic<bool> g_restored{false};

// The self-pipe of the resize handler: written by the handler, read by the keyboard wait.
int g_resize_pipe[2] = {-1, -1};
// Set by the SIGWINCH handler, taken by screen_repaint_if_resized.
std::atomic<bool> g_resized{false};

bool drawing() { return g_fd.load() >= 0; }

bool valid_page(int page) { return page >= 0 && page < SCREEN_PAGES; }

bool valid_cell(int page, int row, int col) {
  return valid_page(page) && row >= 1 && row <= SCREEN_ROWS && col >= 1 && col <= SCREEN_COLS;
}

int clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

// Async-signal-safe: only write(2), no allocation.
void write_all(int fd, const char* data, size_t length) {
  while (length > 0) {
    ssize_t written = write(fd, data, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;  // a terminal that went away simply stops showing the screen
    data += written;
    length -= static_cast<size_t>(written);
  }
}

void send_pending() {
  int fd = g_fd.load();
  if (fd >= 0 && !g_term.pending.empty())
    write_all(fd, g_term.pending.data(), g_term.pending.size());
  g_term.pending.clear();
}

void forget_terminal_state() {
  g_term.attr = UNKNOWN;
  g_term.row = g_term.col = UNKNOWN;
  g_term.placed_row = g_term.placed_col = UNKNOWN;
}

void stop_drawing() {
  send_pending();
  int fd = g_fd.exchange(-1);
  if (fd >= 0 && g_term.owned) close(fd);
  g_term.owned = false;
  forget_terminal_state();
}

void start_drawing(int fd, bool owned) {
  stop_drawing();
  g_term.owned = owned;
  g_restored.store(false);
  g_fd.store(fd);
}

void emit_cursor(int row, int col) {
  if (row == g_term.row && col == g_term.col) return;
  g_term.pending += "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
  g_term.row = row;
  g_term.col = col;
}

int ansi_foreground(int colour) {
  return colour < 8 ? 30 + ANSI_OF_PC[colour] : 90 + ANSI_OF_PC[colour - 8];
}

std::string sgr_for(uint8_t attr) {
  std::string sgr = "\x1b[0;" + std::to_string(ansi_foreground(attr & 0x0F)) + ";" +
                    std::to_string(40 + ANSI_OF_PC[(attr >> 4) & 0x07]);
  if (attr & 0x80) sgr += ";5";
  return sgr + "m";
}

void emit_attr(uint8_t attr) {
  if (g_restored.exchange(false)) g_term.attr = UNKNOWN;
  if (attr == g_term.attr) return;
  g_term.pending += sgr_for(attr);
  g_term.attr = attr;
}

void draw_cell(int row, int col) {
  const Cell& cell = g_model.cells[g_model.visible][row - 1][col - 1];
  emit_cursor(row, col);
  emit_attr(cell.attr);
  g_term.pending += cp437_to_utf8(cell.ch);
  // After the last column the terminal waits to wrap, so its cursor is not trusted.
  if (col < SCREEN_COLS) {
    g_term.col = col + 1;
  } else {
    g_term.row = g_term.col = UNKNOWN;
  }
  if (g_term.pending.size() >= PENDING_LIMIT) send_pending();
}

void redraw_visible() {
  if (!drawing()) return;
  for (int row = 1; row <= SCREEN_ROWS; ++row)
    for (int col = 1; col <= SCREEN_COLS; ++col) draw_cell(row, col);
}

bool active_is_drawn() { return drawing() && g_model.active == g_model.visible; }

// Async-signal-safe: an atomic store and write(2) on a non-blocking pipe.
void note_resize(int) {
  int saved_errno = errno;
  g_resized.store(true);
  char byte = 1;
  // A full pipe already wakes the wait, so a failed write loses nothing.
  [[maybe_unused]] ssize_t written = write(g_resize_pipe[1], &byte, 1);
  errno = saved_errno;
}

void drain_resize_pipe() {
  char bytes[64];
  while (g_resize_pipe[0] >= 0 && read(g_resize_pipe[0], bytes, sizeof bytes) > 0) {
  }
}

}  // namespace

void screen_open_terminal() {
  if (drawing()) return;
  int fd = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0) start_drawing(fd, true);
}

bool screen_has_terminal() { return drawing(); }

bool screen_draws_on_standard_error() {
  int fd = g_fd.load();
  if (fd < 0 || !isatty(STDERR_FILENO)) return false;
  struct stat screen_info;
  struct stat error_info;
  if (fstat(fd, &screen_info) != 0 || fstat(STDERR_FILENO, &error_info) != 0) return false;
  // /dev/tty and the descriptor the shell gave are different opens of one device.
  return S_ISCHR(screen_info.st_mode) && S_ISCHR(error_info.st_mode) &&
         screen_info.st_rdev == error_info.st_rdev;
}

void screen_close_terminal() { stop_drawing(); }

void screen_render_to_fd(int fd) {
  if (fd < 0) {
    stop_drawing();
  } else {
    start_drawing(fd, false);
  }
}

void screen_write_cell(uint8_t ch, uint8_t attr) {
  g_model.cells[g_model.active][g_model.row - 1][g_model.col - 1] = {ch, attr};
  if (active_is_drawn()) draw_cell(g_model.row, g_model.col);
}

void screen_set_cursor(int row, int col) {
  g_model.row = clamp(row, 1, SCREEN_ROWS);
  g_model.col = clamp(col, 1, SCREEN_COLS);
}

void screen_get_cursor(int& row, int& col) {
  row = g_model.row;
  col = g_model.col;
}

void screen_clear() {
  for (auto& row : g_model.cells[g_model.active])
    for (auto& cell : row) cell = {BLANK_CHAR, BLANK_ATTR};
  if (!active_is_drawn()) return;
  // Erasing first also blanks a terminal larger than the PC screen.
  emit_attr(BLANK_ATTR);
  g_term.pending += "\x1b[2J";
  redraw_visible();
}

void screen_set_active_page(int page) {
  if (valid_page(page)) g_model.active = page;
}

void screen_set_visible_page(int page) {
  if (!valid_page(page)) return;
  g_model.visible = page;
  // Redrawn even when unchanged: it repaints whatever a child wrote over the screen.
  redraw_visible();
}

int screen_active_page() { return g_model.active; }

int screen_visible_page() { return g_model.visible; }

void screen_copy_page(const uint8_t* image) {
  for (int row = 0; row < SCREEN_ROWS; ++row)
    for (int col = 0; col < SCREEN_COLS; ++col) {
      const uint8_t* cell = image + (row * SCREEN_COLS + col) * 2;
      g_model.cells[g_model.active][row][col] = {cell[0], cell[1]};
    }
  if (active_is_drawn()) redraw_visible();
}

uint8_t screen_char_at(int page, int row, int col) {
  return valid_cell(page, row, col) ? g_model.cells[page][row - 1][col - 1].ch : 0;
}

uint8_t screen_attr_at(int page, int row, int col) {
  return valid_cell(page, row, col) ? g_model.cells[page][row - 1][col - 1].attr : 0;
}

std::string screen_row_text(int page, int row) {
  if (!valid_cell(page, row, 1)) return "";
  std::string text(SCREEN_COLS, ' ');
  for (int col = 0; col < SCREEN_COLS; ++col)
    text[col] = static_cast<char>(g_model.cells[page][row - 1][col].ch);
  return text;
}

void screen_flush() {
  if (!drawing()) return;
  bool cursor_moved = g_model.row != g_term.placed_row || g_model.col != g_term.placed_col;
  if (g_term.pending.empty() && !cursor_moved) return;
  emit_cursor(g_model.row, g_model.col);
  g_term.placed_row = g_model.row;
  g_term.placed_col = g_model.col;
  send_pending();
  // Plain output to the same terminal may move its cursor before the next drawing.
  g_term.row = g_term.col = UNKNOWN;
}

void screen_restore_terminal() {
  int fd = g_fd.load();
  if (fd < 0) return;
  int saved_errno = errno;
  write_all(fd, RESTORE_SEQUENCE, sizeof RESTORE_SEQUENCE - 1);
  g_restored.store(true);
  errno = saved_errno;
}

void screen_watch_resize() {
  if (g_resize_pipe[0] >= 0) return;
  if (pipe2(g_resize_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    g_resize_pipe[0] = g_resize_pipe[1] = -1;
    return;
  }
  struct sigaction action {};
  action.sa_handler = note_resize;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &action, nullptr);
}

int screen_resize_fd() { return g_resize_pipe[0]; }

bool screen_repaint_if_resized() {
  drain_resize_pipe();
  if (!g_resized.exchange(false)) return false;
  if (!drawing()) return true;
  // The terminal may have dropped, moved or kept any of what it showed.
  forget_terminal_state();
  emit_attr(BLANK_ATTR);
  g_term.pending += "\x1b[2J";
  redraw_visible();
  screen_flush();
  return true;
}

void screen_reset() {
  g_model = blank_model();
  g_term.pending.clear();
  forget_terminal_state();
}
