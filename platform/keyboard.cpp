#include "platform/keyboard.hpp"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <deque>

#include "platform/process.hpp"
#include "platform/terminal_modes.hpp"
#include "platform/screen.hpp"

namespace {

// A lone Esc is a key of its own when nothing follows it within this time; terminals send
// the bytes of a sequence together.
constexpr int ESCAPE_TIMEOUT_MS = 50;
constexpr int WAIT_FOREVER = -1;
constexpr int NO_BYTE = -1;    // nothing arrived in time
constexpr int INPUT_END = -2;  // the terminal is gone
constexpr int DEL = 127;

struct LetterKey {
  char final;
  int scan;
};

// CSI and SS3 sequences ended by a letter; modifiers such as "1;5" are ignored.
constexpr LetterKey LETTER_KEYS[] = {
    {'A', SCAN_UP},  {'B', SCAN_DOWN}, {'C', SCAN_RIGHT},  {'D', SCAN_LEFT},   {'H', SCAN_HOME},
    {'F', SCAN_END}, {'P', SCAN_F1},   {'Q', SCAN_F1 + 1}, {'R', SCAN_F1 + 2}, {'S', SCAN_F1 + 3},
};

struct NumberKey {
  int number;
  int scan;
};

// CSI sequences of the form ESC [ number ~.
constexpr NumberKey TILDE_KEYS[] = {
    {1, SCAN_HOME},    {2, SCAN_INSERT},  {3, SCAN_DELETE},  {4, SCAN_END},     {5, SCAN_PGUP},
    {6, SCAN_PGDN},    {7, SCAN_HOME},    {8, SCAN_END},     {11, SCAN_F1},     {12, SCAN_F1 + 1},
    {13, SCAN_F1 + 2}, {14, SCAN_F1 + 3}, {15, SCAN_F1 + 4}, {17, SCAN_F1 + 5}, {18, SCAN_F1 + 6},
    {19, SCAN_F1 + 7}, {20, SCAN_F1 + 8}, {21, SCAN_F10},    {23, SCAN_F11},    {24, SCAN_F12},
};

// Where keys come from and what is waiting.
struct Keyboard {
  int fd = -1;                // the input descriptor; -1 until first opened
  bool owned = false;         // opened here (/dev/tty) and closed when replaced
  bool open_failed = false;   // /dev/tty could not be opened: no keys will come
  int pending = -1;           // the scan code of an extended key, returned by the next read
  int pushed_back = NO_BYTE;  // a byte read ahead while looking for a sequence
  bool scripted = false;      // keys and lines come from the queues below
  std::deque<int> script_keys;
  std::deque<std::string> script_lines;
};

Keyboard g_keyboard;
bool is_terminal() { return terminal_modes_fd() >= 0; }

termios raw_modes() {
  termios modes = terminal_saved_modes();
  modes.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  modes.c_lflag &= ~(ECHO | ECHONL | ICANON | IEXTEN);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  // Ctrl-C still ends the program (its terminal guard restores the modes); Ctrl-Z would
  // leave the shell a terminal in raw mode.
  modes.c_cc[VSUSP] = _POSIX_VDISABLE;
  return modes;
}

// Cooked mode with echo in which Enter (CR) ends a line without moving to the next row,
// as DOS's buffered input does.
termios line_modes() {
  termios modes = terminal_saved_modes();
  modes.c_iflag &= ~(INLCR | IGNCR | ICRNL);
  modes.c_lflag |= ICANON | ECHO | ECHOE;
  modes.c_cc[VEOL] = '\r';
  modes.c_cc[VSUSP] = _POSIX_VDISABLE;
  return modes;
}

void apply_modes(const termios& modes) { terminal_modes_apply(modes); }

// Remembers the terminal's modes the first time a descriptor is used; not a terminal: none.
void take_descriptor(int fd, bool owned) {
  keyboard_restore_terminal();
  if (g_keyboard.owned && g_keyboard.fd >= 0) close(g_keyboard.fd);
  g_keyboard.fd = fd;
  g_keyboard.owned = owned;
  g_keyboard.pushed_back = NO_BYTE;
  terminal_modes_save(fd);
}

[[noreturn]] void keyboard_lost() { process_exit(KEYBOARD_LOST_EXIT); }

// The terminal, opened on first use.
void open_input() {
  if (g_keyboard.fd < 0 && !g_keyboard.open_failed) {
    int fd = open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) g_keyboard.open_failed = true;
    take_descriptor(fd, true);
  }
  if (g_keyboard.fd < 0) keyboard_lost();
}

// The terminal in raw mode, opened on first use.
void prepare_input() {
  open_input();
  if (is_terminal() && !terminal_modes_changed()) apply_modes(raw_modes());
}

enum class ResizeWatch { IGNORE, REPAINT };

// One byte, waiting at most timeout_ms (-1: forever); NO_BYTE or INPUT_END otherwise.
// With ResizeWatch::REPAINT a terminal resize during the wait repaints the screen.
int read_byte(int timeout_ms, ResizeWatch watch = ResizeWatch::IGNORE) {
  if (g_keyboard.pushed_back != NO_BYTE) {
    int byte = g_keyboard.pushed_back;
    g_keyboard.pushed_back = NO_BYTE;
    return byte;
  }
  for (;;) {
    pollfd waits[2] = {{g_keyboard.fd, POLLIN, 0},
                       {watch == ResizeWatch::REPAINT ? screen_resize_fd() : -1, POLLIN, 0}};
    int ready = poll(waits, 2, timeout_ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) return NO_BYTE;
    if (waits[1].revents & POLLIN) {
      screen_repaint_if_resized();
      if (waits[0].revents == 0) continue;
    }
    unsigned char byte;
    ssize_t got = read(g_keyboard.fd, &byte, 1);
    if (got == 1) return byte;
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    return INPUT_END;
  }
}

int scan_of_letter(int final) {
  for (const LetterKey& key : LETTER_KEYS)
    if (key.final == final) return key.scan;
  return -1;
}

int scan_of_number(int number) {
  for (const NumberKey& key : TILDE_KEYS)
    if (key.number == number) return key.scan;
  return -1;
}

// The rest of ESC [ ...: parameters, then a final byte. -1 for a sequence we do not know.
int decode_csi() {
  int number = 0;
  bool first_parameter = true;
  for (;;) {
    int byte = read_byte(ESCAPE_TIMEOUT_MS);
    if (byte < 0) return -1;
    if (byte == '[' && number == 0 && first_parameter) {
      // The Linux console's F1 to F5: ESC [ [ A to E.
      int letter = read_byte(ESCAPE_TIMEOUT_MS);
      return letter >= 'A' && letter <= 'E' ? SCAN_F1 + (letter - 'A') : -1;
    }
    if (byte >= '0' && byte <= '9') {
      if (first_parameter && number < 1000) number = number * 10 + (byte - '0');
    } else if (byte == ';') {
      first_parameter = false;
    } else if (byte >= 0x40 && byte <= 0x7E) {
      return byte == '~' ? scan_of_number(number) : scan_of_letter(byte);
    } else if (byte < 0x20 || byte > 0x3F) {
      return -1;
    }
  }
}

// After ESC: an extended key's scan code (0 is returned first), 27 for a lone Esc, or -1
// for a sequence that stands for no PC key.
int decode_escape() {
  int next = read_byte(ESCAPE_TIMEOUT_MS);
  if (next < 0) return KEY_ESC;
  int scan = -1;
  if (next == '[') {
    scan = decode_csi();
  } else if (next == 'O') {
    int final = read_byte(ESCAPE_TIMEOUT_MS);
    scan = final < 0 ? -1 : scan_of_letter(final);
  } else {
    // Esc followed by an ordinary key (Alt on many terminals): both count.
    g_keyboard.pushed_back = next;
    return KEY_ESC;
  }
  if (scan < 0) return -1;
  g_keyboard.pending = scan;
  return KEY_EXTENDED;
}

// Skips the continuation bytes of a UTF-8 character: such characters have no key code here.
void skip_utf8_tail(int lead) {
  int tail = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  for (; tail > 0; --tail) {
    int byte = read_byte(ESCAPE_TIMEOUT_MS);
    if (byte < 0) return;
    if ((byte & 0xC0) != 0x80) {
      g_keyboard.pushed_back = byte;
      return;
    }
  }
}

int read_terminal_key() {
  prepare_input();
  for (;;) {
    int byte = read_byte(WAIT_FOREVER, ResizeWatch::REPAINT);
    if (byte == INPUT_END) keyboard_lost();
    if (byte == KEY_ESC) {
      int code = decode_escape();
      if (code >= 0) return code;
      continue;
    }
    if (byte == DEL) return KEY_BACKSPACE;
    if (byte >= 0x80) {
      skip_utf8_tail(byte);
      continue;
    }
    return byte;
  }
}

int read_script_key() {
  if (g_keyboard.script_keys.empty()) process_exit(KEYBOARD_SCRIPT_ENDED_EXIT);
  int code = g_keyboard.script_keys.front();
  g_keyboard.script_keys.pop_front();
  return code;
}

// Adds a byte of a typed line; erase keys typed ahead in raw mode still erase.
void add_line_byte(std::string& line, int byte, int max_length) {
  if (byte == KEY_BACKSPACE || byte == DEL) {
    if (!line.empty()) line.pop_back();
  } else if (byte >= 32 && byte < DEL && static_cast<int>(line.size()) < max_length) {
    line += static_cast<char>(byte);
  }
}

// Byte by byte, so that keys typed after the line stay waiting for the next read.
// A resize while a line is typed repaints only once the line ends (keyboard_read_line
// draws the page again then): a repaint now would hide what the terminal echoed.
std::string read_terminal_line(int max_length) {
  // Straight into line mode: keys that reach a raw terminal first would never end a line.
  open_input();
  if (is_terminal()) apply_modes(line_modes());
  std::string line;
  for (;;) {
    int byte = read_byte(WAIT_FOREVER);
    // On a terminal an end of input is Ctrl-D, which ends the line; elsewhere it is final.
    if (byte == INPUT_END && !is_terminal()) keyboard_lost();
    if (byte == INPUT_END || byte == '\r' || byte == '\n') break;
    add_line_byte(line, byte, max_length);
  }
  if (is_terminal()) apply_modes(raw_modes());
  return line;
}

// What DOS teletype output does with a character at the cursor.
void echo_code(int code) {
  int row, col;
  screen_get_cursor(row, col);
  if (code == KEY_ENTER) {
    screen_set_cursor(row, 1);
  } else if (code >= 32 && code != DEL && code <= 255) {
    screen_write_cell(static_cast<uint8_t>(code), screen_attr_at(screen_active_page(), row, col));
    screen_set_cursor(row, col + 1);
  }
}

// The typed line stays on the screen model, as it would in video memory.
void echo_line(const std::string& line) {
  int row, col;
  screen_get_cursor(row, col);
  for (unsigned char ch : line) {
    if (col > SCREEN_COLS) break;
    screen_set_cursor(row, col);
    screen_write_cell(ch, screen_attr_at(screen_active_page(), row, col));
    ++col;
  }
  screen_set_cursor(row, 1);
}

}  // namespace

int keyboard_read_key() {
  if (g_keyboard.pending >= 0) {
    int scan = g_keyboard.pending;
    g_keyboard.pending = -1;
    return scan;
  }
  if (g_keyboard.scripted) return read_script_key();
  screen_flush();
  return read_terminal_key();
}

int keyboard_read_key_echo() {
  int code = keyboard_read_key();
  echo_code(code);
  return code;
}

std::string keyboard_read_line(int max_length) {
  std::string line;
  if (g_keyboard.scripted) {
    if (g_keyboard.script_lines.empty()) process_exit(KEYBOARD_SCRIPT_ENDED_EXIT);
    for (unsigned char ch : g_keyboard.script_lines.front()) add_line_byte(line, ch, max_length);
    g_keyboard.script_lines.pop_front();
    echo_line(line);
    return line;
  }
  screen_flush();
  line = read_terminal_line(max_length);
  echo_line(line);
  // The terminal echoed whatever arrived while it was cooked; show the model again.
  screen_set_visible_page(screen_visible_page());
  return line;
}

void keyboard_restore_terminal() { terminal_modes_restore(); }

void keyboard_read_from_fd(int fd) {
  g_keyboard.open_failed = false;
  g_keyboard.pending = -1;
  take_descriptor(fd, false);
}

void keyboard_use_script(bool scripted) {
  g_keyboard.scripted = scripted;
  g_keyboard.pending = -1;
  g_keyboard.script_keys.clear();
  g_keyboard.script_lines.clear();
}

void keyboard_script_keys(const std::vector<int>& codes) {
  g_keyboard.script_keys.insert(g_keyboard.script_keys.end(), codes.begin(), codes.end());
}

void keyboard_script_text(const std::string& text) {
  for (unsigned char ch : text) g_keyboard.script_keys.push_back(ch);
}

void keyboard_script_line(const std::string& line) { g_keyboard.script_lines.push_back(line); }

int keyboard_script_keys_left() { return static_cast<int>(g_keyboard.script_keys.size()); }

int keyboard_script_lines_left() { return static_cast<int>(g_keyboard.script_lines.size()); }
