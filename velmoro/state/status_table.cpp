#include "velmoro/state/status_table.hpp"

#include "common/show_text.hpp"
#include "platform/screen.hpp"
#include "velmoro/state/console.hpp"
#include "velmoro/state/run_state.hpp"

namespace {

constexpr int BLANKED_COLUMNS = 20;
constexpr const char* MESSAGE_TEXT = nullptr;  // the cell shows the mark's message

struct Cell {
  int column;
  int color;
  const char* text;
};

enum class Modes { BOTH, SCREEN_ONLY };

struct MarkCells {
  TableMark mark;
  Modes modes;
  bool closes_line;
  Cell first;
  Cell second;  // column 0: none
};

constexpr Cell NONE = {0, 0, ""};
constexpr Cell FINAL_OK = {70, COLOR_YELLOW, "OK"};
constexpr Cell FINAL_FAILED = {68, COLOR_LIGHT_RED, "FAILED"};

const MarkCells MARKS[] = {
    {TableMark::NOT_PROCESSED, Modes::SCREEN_ONLY, true, {68, COLOR_LIGHT_GREEN, "SKIPPED"}, NONE},
    {TableMark::INTEGRITY_OK, Modes::BOTH, false, {17, COLOR_YELLOW, "OK"}, NONE},
    {TableMark::INTEGRITY_FAILED, Modes::BOTH, true, {15, COLOR_LIGHT_RED, "FAILED"}, FINAL_FAILED},
    {TableMark::LEFT_UNTOUCHED, Modes::SCREEN_ONLY, true,
     {28, COLOR_LIGHT_GREEN, "SKIPPED       SKIPPED"}, FINAL_OK},
    {TableMark::SCAN_OK, Modes::BOTH, false, {31, COLOR_YELLOW, "OK"}, NONE},
    {TableMark::SCAN_FAILED, Modes::BOTH, true, {29, COLOR_LIGHT_RED, "FAILED"}, FINAL_FAILED},
    {TableMark::SCAN_SKIPPED, Modes::BOTH, false, {28, COLOR_LIGHT_GREEN, "SKIPPED"}, NONE},
    {TableMark::CONVERSION_OK, Modes::SCREEN_ONLY, true, {45, COLOR_YELLOW, "OK"}, FINAL_OK},
    {TableMark::CONVERSION_FAILED, Modes::SCREEN_ONLY, true, {43, COLOR_LIGHT_RED, "FAILED"},
     FINAL_FAILED},
    {TableMark::CONVERSION_SKIPPED, Modes::SCREEN_ONLY, true, {42, COLOR_LIGHT_GREEN, "SKIPPED"},
     FINAL_OK},
    {TableMark::COMPRESSED, Modes::SCREEN_ONLY, true,
     {14, COLOR_LIGHT_GREEN, "FILE HAS BEEN COMPRESSED"}, FINAL_OK},
    {TableMark::COMPRESSION_FAILED, Modes::SCREEN_ONLY, true,
     {12, COLOR_LIGHT_GREEN, "COMPRESSION FAILED"}, FINAL_FAILED},
    {TableMark::REFUSED, Modes::SCREEN_ONLY, true, {14, COLOR_LIGHT_GREEN, MESSAGE_TEXT},
     FINAL_FAILED},
};

void draw(const Cell& cell, const std::string& message) {
  if (cell.column == 0) return;
  show_text(run_state.status_row, cell.column, cell.color, COLOR_BLACK, 0,
            cell.text == MESSAGE_TEXT ? message : cell.text);
}

void next_line() {
  ++run_state.status_row;
  screen_set_cursor(run_state.status_row, 1);
}

}  // namespace

void start_table_line(const std::string& file_name) {
  if (run_state.status_row == TABLE_FULL_ROW) {
    if (screen_mode()) screen_clear();
    draw_status_screen();
    run_state.status_row = FIRST_TABLE_ROW;
  }
  show_cell_in_screen_mode(run_state.status_row, 1, COLOR_WHITE, file_name);
}

void mark_table(TableMark mark, const std::string& message) {
  for (const MarkCells& row : MARKS) {
    if (row.mark != mark) continue;
    if (row.modes == Modes::SCREEN_ONLY && !screen_mode()) return;
    draw(row.first, message);
    draw(row.second, message);
    if (row.closes_line) next_line();
  }
}

void blank_after_name() {
  int column = run_state.name_length + 1;
  show_text(run_state.status_row, column, COLOR_LIGHT_GREY, COLOR_BLACK, 0,
            std::string(BLANKED_COLUMNS, ' '));
  screen_set_cursor(run_state.status_row, column);
}
