// Text screen: 25 rows of 80 cells, each a code page 437 character byte and an attribute byte,
// with a cursor, the current colours and the border colour. Rows and columns are 1-based here,
// as the programs address them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace cvx {

constexpr int kRows = 25;
constexpr int kCols = 80;

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

// Attribute byte: bits 0-3 foreground, 4-6 background, 7 blink.
// A foreground of 16 to 31 is the blinking form of foreground - 16.
uint8_t make_attr(int fg, int bg);

class Screen {
 public:
  using Memory = std::array<Cell, kRows * kCols>;

  virtual ~Screen() = default;

  // Screen memory.
  Cell cell(int row, int col) const;
  void set_cell(int row, int col, Cell c);
  const Memory& memory() const { return mem_; }
  Memory& memory() { return mem_; }

  // Cursor.
  void locate(int row, int col);  // out-of-range values are clamped
  int cursor_row() const { return row_; }
  int cursor_col() const { return col_; }
  void show_cursor(bool on) { cursor_on_ = on; }
  bool cursor_visible() const { return cursor_on_; }
  void set_cursor_shape(int start, int stop) { shape_start_ = start; shape_stop_ = stop; }
  int cursor_shape_start() const { return shape_start_; }
  int cursor_shape_stop() const { return shape_stop_; }

  // Colours.
  void color(int fg, int bg);
  void color_fg(int fg);
  void color_bg(int bg);
  int fg() const { return fg_; }
  int bg() const { return bg_; }
  uint8_t attr() const { return make_attr(fg_, bg_); }
  void set_border(int c) { border_ = c; }
  int border() const { return border_; }
  // Colour or monochrome display (the video mode the programs query).
  bool colour_mode() const { return colour_mode_; }
  void set_colour_mode(bool on) { colour_mode_ = on; }

  // Output at the cursor in the current colours. Bytes go to the screen as they are (no control
  // characters are interpreted); the cursor advances and wraps to the next row, scrolling the screen
  // when it passes the bottom row.
  void print(std::string_view bytes);
  void newline();
  void cls();  // all cells blank in the current colours, cursor to 1,1

  // Text of a row (80 bytes) or of a stretch of it.
  std::string row_text(int row) const;
  std::string text(int row, int col, int len) const;

  // Shows the screen memory on the real terminal; a no-op on the virtual screen.
  virtual void flush() {}
  // Hands the terminal over to another program (shell) and takes it back with a full redraw.
  virtual void suspend() {}
  virtual void resume() {}

 private:
  void scroll_up();
  Memory mem_{};
  int row_ = 1, col_ = 1;
  bool pending_wrap_ = false;
  bool cursor_on_ = false;
  int shape_start_ = 6, shape_stop_ = 7;
  int fg_ = 7, bg_ = 0, border_ = 0;
  bool colour_mode_ = true;
};

}  // namespace cvx
