/*
 * Copies rectangles of screen cells to and from a text value and draws the framed screens of a
 * program. Saving and restoring go cell by cell without touching cursor or colours, whereas the
 * drawing functions print through the cursor and end with the foreground in colour_text. A caller
 * saves an area before covering it and restores it at the same corner afterwards.
 */
#include "lib/screen/screen_areas.h"

#include <algorithm>

#include "lib/base/run.h"

namespace cvx {

namespace {

std::string repeat(const std::string& unit, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += unit;
  return s;
}

void put(Screen& s, int row, int col, const std::string& text) {
  s.locate(row, col);
  s.print(text);
}

}  // namespace

void SaveScreenArea(Run& r, int top, int left, int bottom, int right, std::string& saved) {
  if (top < 1 || bottom > kRows || left < 1 || right > kCols) return;
  // An empty or inverted rectangle has no width byte to store.
  if (bottom < top || right < left) return;
  const int w = right - left + 1, h = bottom - top + 1;
  const Screen& s = r.scr();
  std::string out;
  out.reserve(static_cast<size_t>(2 * w * h + 4));
  // Sizes are stored less one: a 40 by 6 area begins with the bytes 39 and 5 and takes 2 * 240 + 4
  // = 484 bytes in all.
  out.push_back(static_cast<char>(w - 1));
  out.push_back(static_cast<char>(h - 1));
  for (int row = top; row <= bottom; ++row)
    for (int col = left; col <= right; ++col) {
      Cell c = s.cell(row, col);
      out.push_back(static_cast<char>(c.ch));
      out.push_back(static_cast<char>(c.attr));
    }
  out += "  ";
  saved = std::move(out);
}

void RestoreScreenArea(Run& r, int row, int column, const std::string& saved) {
  if (row < 1 || row > kRows || column < 1 || column > kCols) return;
  if (saved.size() < 2) return;
  const int w = static_cast<unsigned char>(saved[0]) + 1;
  const int h = static_cast<unsigned char>(saved[1]) + 1;
  Screen& s = r.scr();
  // Cells that would fall off the screen, or that a short text lacks, are left out.
  size_t at = 2;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x, at += 2) {
      if (at + 1 >= saved.size()) return;
      int rr = row + y, cc = column + x;
      // Skipping instead of returning lets the read position move past the clipped cell, so the
      // following rows still get their own bytes.
      if (rr > kRows || cc > kCols) continue;
      s.set_cell(rr, cc, Cell{static_cast<uint8_t>(saved[at]), static_cast<uint8_t>(saved[at + 1])});
    }
}

void DrawScreenFrame(Run& r, int top_row, int inner_rows) {
  Screen& s = r.scr();
  const ContextBlock& cb = r.cb;
  // Only the foreground is set, so the frame takes the background the caller left; what stands
  // between the side lines is not overwritten.
  s.color_fg(cb.colour_frame);
  put(s, top_row, 1, cb.box_top_left + repeat(cb.box_horizontal, 77) + cb.box_top_right);
  for (int i = 1; i <= inner_rows; ++i) {
    put(s, top_row + i, 1, cb.box_vertical);
    put(s, top_row + i, 79, cb.box_vertical);
  }
  put(s, top_row + inner_rows + 1, 1, cb.box_bottom_left + repeat(cb.box_horizontal, 77) + cb.box_bottom_right);
  s.color_fg(cb.colour_text);
}

SpecificationScreenOut DrawSpecificationScreen(Run& r, const SpecificationScreenIn& in) {
  Screen& s = r.scr();
  const ContextBlock& cb = r.cb;
  SpecificationScreenOut out;
  out.answer_columns = in.answer_columns;
  const int count = std::max(in.count, 0);
  // Padded, not cleared: a column passed in for an empty label comes back unchanged.
  if (static_cast<int>(out.answer_columns.size()) < count) out.answer_columns.resize(static_cast<size_t>(count), 0);

  s.color_bg(cb.colour_background);
  s.set_border(cb.colour_border);
  s.cls();

  const int title_len = static_cast<int>(in.title.size());
  s.color_fg(cb.colour_frame);
  // Two corners, two blanks around the title and one line character after it take 5 of the 79
  // columns, which leaves 74 less the title for this line.
  put(s, 1, 1, cb.box_top_left + repeat(cb.box_horizontal, std::max(74 - title_len, 0)));
  s.color_fg(cb.colour_text);
  s.print(" " + in.title + " ");
  s.color_fg(cb.colour_frame);
  s.print(cb.box_horizontal + cb.box_top_right);

  auto framed_row = [&](int row) {
    s.color_fg(cb.colour_frame);
    put(s, row, 1, cb.box_vertical);
    put(s, row, 79, cb.box_vertical);
  };
  framed_row(2);
  int row = 3;
  for (int i = 1; i <= count; ++i, ++row) {
    if (row > kRows) break;
    const std::string label = i <= static_cast<int>(in.labels.size()) ? in.labels[static_cast<size_t>(i - 1)] : "";
    s.color_fg(cb.colour_frame);
    put(s, row, 1, cb.box_vertical);
    if (!label.empty()) {
      s.color_fg(cb.colour_text);
      put(s, row, 5, label + "?");
      out.answer_columns[static_cast<size_t>(i - 1)] = 5 + static_cast<int>(label.size()) + 2;
    }
    s.color_fg(cb.colour_frame);
    put(s, row, 79, cb.box_vertical);
  }
  // With up to 19 labels this fills down to row 21 and the bottom line lands on row 22; after 20
  // labels row is already 23 and nothing is filled.
  for (; row <= 21; ++row) framed_row(row);
  if (row <= kRows) {
    s.color_fg(cb.colour_frame);
    put(s, row, 1, cb.box_bottom_left + repeat(cb.box_horizontal, 77) + cb.box_bottom_right);
  }
  s.color(cb.colour_text, cb.colour_background);
  return out;
}

}  // namespace cvx
