/*
 * Keeps the cell array, cursor and colours that programs draw with; nothing here reaches a
 * terminal. print stores bytes at the cursor in the current colours and leaves the wrap pending
 * after column 80, so newline, and with it scroll_up, runs only when another byte follows. locate
 * and newline both cancel a pending wrap.
 */
#include "platform/screen.h"

#include <algorithm>

namespace cvx {

uint8_t make_attr(int fg, int bg) {
  int blink = 0;
  // make_attr(20, 1) gives 0x94: blink 0x80, background 0x10, foreground 4.
  if (fg >= 16) {
    blink = 0x80;
    fg -= 16;
  }
  return static_cast<uint8_t>(blink | ((bg & 7) << 4) | (fg & 15));
}

Cell Screen::cell(int row, int col) const {
  // A position off the screen reads as a default blank cell, and set_cell ignores it.
  if (row < 1 || row > kRows || col < 1 || col > kCols) return Cell{};
  return mem_[(row - 1) * kCols + (col - 1)];
}

void Screen::set_cell(int row, int col, Cell c) {
  if (row < 1 || row > kRows || col < 1 || col > kCols) return;
  mem_[(row - 1) * kCols + (col - 1)] = c;
}

void Screen::locate(int row, int col) {
  row_ = std::clamp(row, 1, kRows);
  col_ = std::clamp(col, 1, kCols);
  pending_wrap_ = false;
}

void Screen::color(int fg, int bg) {
  fg_ = fg & 31;
  bg_ = bg & 7;
}
void Screen::color_fg(int fg) { fg_ = fg & 31; }
void Screen::color_bg(int bg) { bg_ = bg & 7; }

void Screen::scroll_up() {
  // Copying forwards is sound for this overlap because the destination lies before the source.
  std::copy(mem_.begin() + kCols, mem_.end(), mem_.begin());
  std::fill(mem_.end() - kCols, mem_.end(), Cell{' ', attr()});
}

void Screen::newline() {
  pending_wrap_ = false;
  col_ = 1;
  if (row_ == kRows)
    scroll_up();
  else
    ++row_;
}

void Screen::print(std::string_view bytes) {
  for (unsigned char ch : bytes) {
    if (pending_wrap_) newline();
    mem_[(row_ - 1) * kCols + (col_ - 1)] = Cell{ch, attr()};
    if (col_ == kCols)
      pending_wrap_ = true;
    else
      ++col_;
  }
}

void Screen::cls() {
  std::fill(mem_.begin(), mem_.end(), Cell{' ', attr()});
  locate(1, 1);
}

std::string Screen::row_text(int row) const { return text(row, 1, kCols); }

std::string Screen::text(int row, int col, int len) const {
  std::string s;
  for (int c = col; c < col + len && c <= kCols; ++c) s.push_back(static_cast<char>(cell(row, c).ch));
  return s;
}

}  // namespace cvx
