#pragma once
// The screen pieces every velsetup screen shares: attributes, the title and notice lines,
// and the message screens.
#include <cstdint>
#include <initializer_list>
#include <string>

constexpr uint8_t ATTR_WHITE = 0x0F;           // title, prompt texts, messages
constexpr uint8_t ATTR_PAGE_INDICATOR = 0x1F;  // "Page n of 5"
constexpr uint8_t ATTR_YELLOW = 0x0E;          // notice line, item numbers, choice letters
constexpr uint8_t ATTR_LIGHT_GREEN = 0x0A;     // headings, warnings, introduction
constexpr uint8_t ATTR_LIGHT_CYAN = 0x0B;      // names in prompts, choice words, footers
constexpr uint8_t ATTR_GREEN = 0x02;           // remarks in parentheses
constexpr uint8_t ATTR_LIGHT_RED = 0x0C;       // the page 4 note, "VELMORO.CFG not found."
constexpr uint8_t ATTR_ERROR = 0x8C;           // blinking light red "ERROR:" lines
constexpr uint8_t ATTR_VALUE = 0x09;           // every displayed value
constexpr uint8_t ATTR_ANSWER = 0x07;          // answer cells and number entry
constexpr uint8_t ATTR_EMPTY_FIELD = 0x70;     // the unused part of a text field
constexpr uint8_t ATTR_CLEARED = 0x00;         // a field after editing

constexpr const char* SETUP_TITLE = "Velmoro 1.5 Configuration Utility";
// The version the title shows, for --version.
constexpr const char* SETUP_SCREEN_VERSION = "Velmoro 1.5";
constexpr const char* SETUP_NOTICE =
    "Keep VELMORO.CFG in the directory from which the BBS runs Velmoro.";

// show_text with an attribute byte in place of its three colour arguments.
void show_attr_text(int row, int col, uint8_t attr, const std::string& text);
// Clears the screen and puts the cursor on row 1, column 1.
void clear_setup_screen();
// The title on row 1 and the notice line on row 2.
void show_setup_header();

struct MessageLine {
  int row;
  uint8_t attr;
  const char* text;
};

// A cleared screen with the title, the notice line and the lines; the cursor ends on
// (cursor_row, 1).
void show_message_screen(std::initializer_list<MessageLine> lines, int cursor_row);
