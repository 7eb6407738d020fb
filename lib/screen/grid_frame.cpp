/*
 * Draws a list screen's top row and column frame through the Run's Screen, with the colours and
 * box characters of its ContextBlock. DrawGridFrame places the labels and works out where their
 * values go, then centres the frame from the column widths and draws it from top to bottom.
 * GridHeadingCell fits a heading to its column's width. The drawing steps share the screen's
 * current colours, so a step that needs others sets them before it prints.
 */
#include "lib/screen/grid_frame.h"

#include <algorithm>
#include <cmath>

#include "lib/base/run.h"

namespace cvx {

namespace {

// Halves go to the even neighbour.
int round_half_even(double x) { return static_cast<int>(std::nearbyint(x)); }

std::string repeat(const std::string& unit, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += unit;
  return s;
}

bool only_plus_signs(const std::string& label) { return label.find_first_not_of('+') == std::string::npos; }

// The offset counts from the label's leading blank. Without a double blank the value starts right
// after the trailing blank: "Div" gives 3 + 2 = 5.
int value_offset(const std::string& label) {
  const size_t gap = label.find("  ");
  return static_cast<int>(gap == std::string::npos ? label.size() : gap) + 2;
}

}  // namespace

// "Code" in a width of 12 has 4 characters, fewer than 6, and becomes "C o d e", 7 wide; the
// margin of 2.5 rounds to 2, which leaves 3 blanks on the right. A heading wider than the cell
// gets margin 0 and is cut by the resize.
std::string GridHeadingCell(const std::string& heading, int width) {
  std::string h = heading;
  if (static_cast<double>(h.size()) < width / 2.0) {
    std::string spaced;
    for (size_t i = 0; i < h.size(); ++i) {
      spaced += h[i];
      if (i + 1 < h.size()) spaced += ' ';
    }
    h = spaced;
  }
  const int margin = std::max(0, round_half_even((width - static_cast<int>(h.size())) / 2.0));
  std::string cell = std::string(static_cast<size_t>(margin), ' ') + h;
  cell.resize(static_cast<size_t>(std::max(width, 0)), ' ');
  return cell;
}

std::vector<int> DrawGridFrame(Run& r, const GridFrameIn& in) {
  const ContextBlock& cb = r.cb;
  Screen& s = r.scr();
  const size_t labels = in.labels.size();
  std::vector<int> value_columns(labels, 0);

  auto bar = [&] { s.color(cb.colour_bar_fg, cb.colour_bar_bg); };
  auto text = [&] { s.color(cb.colour_text, cb.colour_background); };
  auto put = [&](int row, int col, const std::string& t) {
    s.locate(row, col);
    s.print(t);
  };
  auto put_label = [&](int col, const std::string& label) {
    bar();
    put(1, col, " " + label + " ");
    text();
  };

  if (labels == 1) {
    // The label and its two blanks end in column 78: 10 characters start at 67.
    const int start = 77 - static_cast<int>(in.labels[0].size());
    put_label(start, in.labels[0]);
    value_columns[0] = start + value_offset(in.labels[0]);
  } else if (labels > 1) {
    int total = 0;
    for (const std::string& l : in.labels) total += static_cast<int>(l.size()) + 2;
    // Whole division can leave columns over, and these fall before the last label, which is placed
    // from the right. Three labels of 10 take 36, so the gap is 41 / 2 = 20 with one column over.
    const int gap = std::max(0, (77 - total) / static_cast<int>(labels - 1));
    text();
    put(1, 1, " ");
    int col = 2;
    for (size_t i = 0; i + 1 < labels; ++i) {
      const std::string& l = in.labels[i];
      // A label of plus signs, or an empty one, shows as blanks but still takes its width and gets
      // a value column.
      if (only_plus_signs(l)) {
        text();
        put(1, col, std::string(l.size() + 2, ' '));
      } else {
        put_label(col, l);
      }
      value_columns[i] = col + value_offset(l);
      col += static_cast<int>(l.size()) + 2;
      put(1, col, std::string(static_cast<size_t>(gap), ' '));
      col += gap;
    }
    const std::string& last = in.labels.back();
    const int start = 77 - static_cast<int>(last.size());
    put_label(start, last);
    value_columns.back() = start + value_offset(last);
  }

  const size_t n = std::min(in.headings.size(), in.widths.size());
  int width = 0;
  for (size_t k = 0; k < n; ++k) width += in.widths[k] + 1;
  width = std::min(width, 78);
  // Widths 12 and 35 give 49, and 15.5 rounds to column 16.
  const int left = round_half_even((78 - width) / 2.0 + 1);

  auto frame = [&] { s.color(cb.colour_frame, cb.colour_background); };
  // One row of the frame: its ends, each column filled, and the mark between columns.
  auto rule = [&](int row, const std::string& first, const std::string& fill, const std::string& between,
                  const std::string& end) {
    frame();
    std::string line = first;
    for (size_t k = 0; k < n; ++k) {
      if (k > 0) line += between;
      line += repeat(fill, in.widths[k]);
    }
    put(row, left, line + end);
  };

  // With top row 3 and 10 body rows, the headings are on row 4, the separator on 5, the body on 6
  // to 15 and the bottom border on 16.
  const int t = in.top_row;
  rule(t, cb.box_top_left, cb.box_horizontal, cb.box3_chars[3], cb.box_top_right);
  frame();
  put(t + 1, left, cb.box_vertical);
  int col = left + 1;
  for (size_t k = 0; k < n; ++k) {
    if (k > 0) {
      // The heading cell before this left the bar colours set.
      frame();
      put(t + 1, col, cb.box3_chars[0]);
      ++col;
    }
    bar();
    put(t + 1, col, GridHeadingCell(in.headings[k], in.widths[k]));
    col += in.widths[k];
  }
  frame();
  put(t + 1, col, cb.box_vertical);
  rule(t + 2, cb.box_junctions[3], cb.box_horizontal, cb.box3_chars[7], cb.box_junctions[1]);
  for (int b = 0; b < in.body_rows; ++b) rule(t + 3 + b, cb.box_vertical, " ", cb.box3_chars[0], cb.box_vertical);
  rule(t + 3 + in.body_rows, cb.box_bottom_left, cb.box_horizontal, cb.box3_chars[5], cb.box_bottom_right);
  text();
  return value_columns;
}

}  // namespace cvx
