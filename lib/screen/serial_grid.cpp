/*
 * Lets the user edit a table of text cells in a framed window laid over the screen, with labels in
 * row 0 and column 0 and quantities elsewhere. EditSerialGrid sizes the cells and runs a
 * GridEditor, which places the window, saves what it will cover, and then loops: one cell is
 * edited, and the key that left it moves the cursor, inserts, deletes or asks for acceptance. The
 * editor works on the caller's grid and cells directly, so used rows and columns, window placement
 * and the abandoned mark come back through them. The covered screen and the input colour are put
 * back at the end.
 */
#include "lib/screen/serial_grid.h"

#include <algorithm>
#include <cstdlib>

#include "lib/base/messages.h"
#include "lib/base/run.h"
#include "lib/common.h"
#include "lib/screen/field_editor.h"
#include "lib/screen/screen_areas.h"

namespace cvx {

namespace {

const char* const kListCorner = "  Serial/Lot #  ";
const char* const kListQuantity = "    Quantity    ";
// At 37 the label column and one quantity column just fit: the window is 2 * 38 + 2 = 78 wide and
// starts in column 79 - 78 = 1. At 38 it would start left of the screen.
constexpr int kMaxCellWidth = 37;

std::string trim(const std::string& s) {
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// These exact dimensions mark the serial list, whose cells are 16 wide to match the two
// 16-character headings above.
bool is_serial_list(const SerialGrid& g) { return g.total_rows == 1024 && g.total_columns == 1; }

// The limit and the running total are both rounded this way; otherwise 0.1 + 0.2 would come out
// just above a limit of 0.3.
double round4(double x) { return RoundDouble(x, 4); }

class GridEditor {
 public:
  GridEditor(Run& r, SerialGrid& g, GridCells& cells) : r_(r), g_(g), cells_(cells) {}

  void run();

 private:
  bool quantity(int row, int col) const { return row >= 1 && col >= 1; }
  std::string& cell(int row, int col) { return cells_[static_cast<size_t>(row)][static_cast<size_t>(col)]; }
  std::string justified(int row, int col, const std::string& v) const {
    const std::string t = trim(v);
    return quantity(row, col) && g_.quantity_cells != 0 ? RightJustify(t, g_.cell_width) : PadRight(t, g_.cell_width);
  }
  void normalise() {
    for (int row = 0; row <= g_.used_rows; ++row)
      for (int col = 0; col <= g_.used_columns; ++col) cell(row, col) = justified(row, col, cell(row, col));
  }
  bool mode_c() const { return g_.mode == "C"; }
  // Tests against the full size, not the used part, so that a move can reach a fresh row or
  // column. Callers that must stay within the used part check that themselves.
  bool editable(int row, int col) const {
    if (row < 0 || col < 0 || row > g_.total_rows || col > g_.total_columns) return false;
    if (row == 0 && col == 0) return false;
    if (mode_c()) {
      if (row == 0) return false;
      // The labels of the item's rows stand; a row still without one may be named.
      if (col == 0) return trim(cells_[static_cast<size_t>(row)][0]).empty();
    }
    return true;
  }
  // The screen place of a cell, or false when it is scrolled out of the window.
  bool place(int row, int col, int* srow, int* scol) const {
    // Labels keep offset 0 and never scroll. With the window at row 5, column 10, cells 16 wide,
    // first_row_ 3 and first_col_ 1, cell (4, 2) has the offsets 2 and 2 and lands on row 5 + 1 +
    // 4 = 10, column 10 + 1 + 34 = 45.
    int vr = 0, vc = 0;
    if (row >= 1) {
      if (row < first_row_ || row >= first_row_ + g_.visible_rows) return false;
      vr = row - first_row_ + 1;
    }
    if (col >= 1) {
      if (col < first_col_ || col >= first_col_ + g_.visible_columns) return false;
      vc = col - first_col_ + 1;
    }
    *srow = win_.top + 1 + 2 * vr;
    *scol = win_.left + 1 + vc * (g_.cell_width + 1);
    return true;
  }
  std::string shown(int row, int col) const {
    const std::string& v = cells_[static_cast<size_t>(row)][static_cast<size_t>(col)];
    if (quantity(row, col)) {
      if (g_.mode == "T") return std::string(static_cast<size_t>(g_.cell_width), ' ');
      if (g_.quantity_cells != 0 && trim(v) == "0") return std::string(static_cast<size_t>(g_.cell_width), ' ');
    }
    return quantity(row, col) ? justified(row, col, v) : PadRight(v, g_.cell_width);
  }
  void draw_cell(int row, int col) {
    int sr = 0, sc = 0;
    if (!place(row, col, &sr, &sc)) return;
    Screen& s = r_.scr();
    s.color(r_.cb.colour_bar_fg, r_.cb.colour_bar_bg);
    s.locate(sr, sc);
    s.print(shown(row, col));
  }
  void draw_frame();
  void draw_cells() {
    for (int row = 0; row <= g_.visible_rows; ++row)
      for (int col = 0; col <= g_.visible_columns; ++col) {
        const int rr = row == 0 ? 0 : first_row_ + row - 1;
        const int cc = col == 0 ? 0 : first_col_ + col - 1;
        if (rr <= g_.total_rows && cc <= g_.total_columns) draw_cell(rr, cc);
      }
  }
  // Scrolls so that the cursor's cell is in view.
  void scroll_to(int row, int col) {
    // Row 0 and column 0 are always in view and leave their direction unscrolled. With five
    // visible rows from row 1, landing on row 6 makes first_row_ 6 - 5 + 1 = 2.
    bool moved = false;
    if (row >= 1 && row < first_row_) first_row_ = row, moved = true;
    if (row >= first_row_ + g_.visible_rows) first_row_ = row - g_.visible_rows + 1, moved = true;
    if (col >= 1 && col < first_col_) first_col_ = col, moved = true;
    if (col >= first_col_ + g_.visible_columns) first_col_ = col - g_.visible_columns + 1, moved = true;
    if (moved) draw_cells();
  }
  // The cursor lands on a cell: moving past the used rows (first column) or the used columns (row
  // 0) takes them into use.
  void land(int row, int col) {
    r_row_ = row;
    c_col_ = col;
    if (col == 0 && row > g_.used_rows) g_.used_rows = row;
    if (row == 0 && col > g_.used_columns) g_.used_columns = col;
    scroll_to(row, col);
  }
  void refuse() { r_.kb().bell(); }
  // Returns the exit key; "" for Enter. *value: the trimmed answer.
  std::string edit(std::string* value);
  void insert_row(int at);
  void delete_row(int at);
  void insert_column(int at);
  void delete_column(int at);
  void help_row(const std::string& text) {
    Screen& s = r_.scr();
    s.color(r_.cb.colour_text, r_.cb.colour_background);
    s.locate(25, 1);
    s.print(std::string(79, ' '));
    if (text.empty()) return;
    s.locate(25, 1);
    s.print(CenteredText(r_, text));
    s.color(r_.cb.colour_text, r_.cb.colour_background);
  }
  bool accepted();

  Run& r_;
  SerialGrid& g_;
  GridCells& cells_;
  GridWindow win_;
  int first_row_ = 1, first_col_ = 1;
  int r_row_ = 0, c_col_ = 0;
};

// The label row and each visible row take a text line and a rule below it, under one top line: 2 *
// visible_rows + 3 lines. The shadow adds one more line and one more column, which the window's
// height and width include.
void GridEditor::draw_frame() {
  ContextBlock& cb = r_.cb;
  Screen& s = r_.scr();
  s.color(cb.colour_bar_fg, cb.colour_bar_bg);
  const int cw = g_.cell_width;
  const int cols = g_.visible_columns + 1;
  auto line = [&](const std::string& left, const std::string& fill, const std::string& join, const std::string& right) {
    std::string out = left;
    for (int k = 0; k < cols; ++k) {
      for (int i = 0; i < cw; ++i) out += fill;
      out += k + 1 < cols ? join : right;
    }
    return out;
  };
  const std::string& single_v = cb.box3_chars[0];
  const std::string& single_h = cb.box3_chars[1];
  int row = win_.top;
  s.locate(row, win_.left);
  s.print(line(cb.box_top_left, cb.box_horizontal, cb.box3_chars[3], cb.box_top_right));
  for (int k = 0; k <= g_.visible_rows; ++k) {
    s.locate(++row, win_.left);
    s.print(line(cb.box_vertical, " ", single_v, cb.box_vertical));
    s.locate(++row, win_.left);
    if (k < g_.visible_rows)
      s.print(line(cb.box3_chars[6], single_h, cb.box3_chars[2], cb.box3_chars[4]));
    else
      s.print(line(cb.box_bottom_left, cb.box_horizontal, cb.box3_chars[5], cb.box_bottom_right));
  }
  // The shadow on the right and below.
  const std::string shade(1, static_cast<char>(176));
  for (int y = win_.top + 1; y <= win_.top + win_.height - 1 && y <= 25; ++y) {
    s.locate(y, win_.left + win_.width - 1);
    if (win_.left + win_.width - 1 <= 80) s.print(shade);
  }
  if (win_.top + win_.height - 1 <= 25) {
    for (int x = win_.left + 1; x <= win_.left + win_.width - 1 && x <= 80; ++x) {
      s.locate(win_.top + win_.height - 1, x);
      s.print(shade);
    }
  }
}

std::string GridEditor::edit(std::string* value) {
  const int row = r_row_, col = c_col_;
  int sr = 0, sc = 0;
  place(row, col, &sr, &sc);
  const bool q = quantity(row, col);
  help_row(q ? g_.help : col == 0 ? "Enter serial/lot number." : "");
  Screen& s = r_.scr();
  s.color(r_.cb.colour_input, r_.cb.colour_bar_bg);
  EditFieldIn in;
  in.row = sr;
  in.column = sc;
  in.length = g_.cell_width;
  in.display_width = g_.cell_width;
  in.exit_mode = -2;
  in.numeric = q ? g_.numeric : 0;
  in.upper_case = q ? 0 : -1;
  in.value = q && g_.mode == "T" ? "" : trim(cell(row, col));
  const EditFieldOut out = EditField(r_, in);
  *value = trim(out.value);
  // Labels only: a quantity typed here is dropped and the cell keeps its stock.
  if (!(q && g_.mode == "T")) cell(row, col) = justified(row, col, *value);
  // land has normally taken the cell into use already. This matters after the last used row or
  // column was deleted: the cursor then stays on row or column 1 with a used count of 0, and
  // typing there brings it back into use.
  if (!value->empty()) {
    if (col == 0 && row > g_.used_rows) g_.used_rows = row;
    if (row == 0 && col > g_.used_columns) g_.used_columns = col;
  }
  draw_cell(row, col);
  return out.exit_key;
}

void GridEditor::insert_row(int at) {
  const int cols = g_.total_columns;
  // Copies from the bottom up, so no row is overwritten before it has moved: with 3 used rows and
  // at = 2, row 3 goes to 4, then 2 to 3. The caller makes sure a free row is left.
  for (int k = g_.used_rows; k >= at; --k)
    if (k + 1 <= g_.total_rows) cells_[static_cast<size_t>(k + 1)] = cells_[static_cast<size_t>(k)];
  for (int c = 0; c <= cols; ++c) cell(at, c) = std::string(static_cast<size_t>(g_.cell_width), ' ');
  if (g_.total_columns == 1) cell(at, 1) = justified(at, 1, "1");
  // The row may lie just past the used ones: with none used and at = 1 the count becomes max(0, 0)
  // + 1 = 1.
  g_.used_rows = std::max(g_.used_rows, at - 1) + 1;
}

void GridEditor::delete_row(int at) {
  // Closes the gap from the top down and blanks the row left over at the end. At must lie within
  // the used rows, or the blanking would clear a row that was to stay.
  for (int k = at; k < g_.used_rows; ++k) cells_[static_cast<size_t>(k)] = cells_[static_cast<size_t>(k + 1)];
  for (int c = 0; c <= g_.total_columns; ++c) cell(g_.used_rows, c) = std::string(static_cast<size_t>(g_.cell_width), ' ');
  --g_.used_rows;
}

void GridEditor::insert_column(int at) {
  // Runs over all rows, used or not, and row 0 too, so that headings stay above their quantities.
  for (int row = 0; row <= g_.total_rows; ++row) {
    for (int k = g_.used_columns; k >= at; --k)
      if (k + 1 <= g_.total_columns) cell(row, k + 1) = cell(row, k);
    cell(row, at) = std::string(static_cast<size_t>(g_.cell_width), ' ');
  }
  g_.used_columns = std::max(g_.used_columns, at - 1) + 1;
}

void GridEditor::delete_column(int at) {
  for (int row = 0; row <= g_.total_rows; ++row) {
    for (int k = at; k < g_.used_columns; ++k) cell(row, k) = cell(row, k + 1);
    cell(row, g_.used_columns) = std::string(static_cast<size_t>(g_.cell_width), ' ');
  }
  --g_.used_columns;
}

// True ends the editing, false goes back to the cells. A total above the limit is never accepted:
// the answer is forced to "N", which leads to the question whether to go on, and declining that
// sets abandoned to -1 and ends. A limit of 0 or less switches the check off.
bool GridEditor::accepted() {
  Screen& s = r_.scr();
  help_row("");
  g_.limit = round4(g_.limit);
  bool within = true;
  if (g_.limit > 0) {
    double total = 0;
    for (int row = 1; row <= g_.used_rows; ++row)
      for (int col = 1; col <= g_.used_columns; ++col)
        total = round4(total + std::strtod(trim(cell(row, col)).c_str(), nullptr));
    within = total <= g_.limit;
  }
  std::string answer = "Y";
  int column = 0;
  if (!within) {
    ShowMessageAndWait(r_, g_.limit_message, 25, r_.cb.colour_message);
    answer = "N";
  } else if (g_.confirm != 0) {
    AskYesNo(r_, "Is the serial inventory information correct", 25, column, 1, answer, 0);
  }
  if (answer == "Y") return true;
  column = 0;
  AskYesNo(r_, "Do you want to continue working with this inventory", 25, column, 1, answer, 0);
  s.locate(25, 1);
  s.color(r_.cb.colour_text, r_.cb.colour_background);
  s.print(std::string(79, ' '));
  if (answer == "Y") return false;
  g_.abandoned = -1;
  return true;
}

void GridEditor::run() {
  ContextBlock& cb = r_.cb;
  const bool list = is_serial_list(g_);
  if (list) g_.cell_width = 16;
  g_.used_rows = std::clamp(g_.used_rows, 0, g_.total_rows);
  g_.used_columns = std::clamp(g_.used_columns, 0, g_.total_columns);
  normalise();
  if (list) {
    cell(0, 0) = kListCorner;
    cell(0, 1) = kListQuantity;
  }
  // The context block is shared, so the changed input colour would stay with later fields if it
  // were not put back after the loop.
  const int input_colour = cb.colour_input;
  cb.colour_input = 0;
  win_ = PlaceGridWindow(g_);
  std::string saved;
  // Must come before draw_frame, or the frame itself would be saved. The corners are clipped
  // because SaveScreenArea ignores a rectangle that leaves the screen; the restore uses the same
  // clipped corner.
  SaveScreenArea(r_, std::max(win_.top, 1), std::max(win_.left, 1), std::min(win_.top + win_.height - 1, 25),
                 std::min(win_.left + win_.width - 1, 80), saved);
  draw_frame();
  int row = std::clamp(g_.start_row, 0, g_.total_rows), col = std::clamp(g_.start_column, 0, g_.total_columns);
  if (!editable(row, col)) row = std::max(row, 1), col = mode_c() ? 1 : 0;
  first_row_ = 1;
  first_col_ = 1;
  draw_cells();
  land(row, col);
  g_.abandoned = 0;

  for (;;) {
    std::string answer;
    const std::string k = edit(&answer);
    const int r0 = r_row_, c0 = c_col_;
    // Along the headings the cursor may go on into unused columns, and land takes them into use;
    // in other rows it stops at the used ones.
    const int last_col = r0 == 0 ? g_.total_columns : g_.used_columns;
    if (k.empty() || k == cb.key_right) {
      // In mode C an Enter on the empty last used cell means the user is done.
      if (mode_c() && k.empty() && r0 == g_.used_rows && c0 == g_.used_columns && answer.empty()) {
        if (accepted()) break;
        continue;
      }
      if (c0 < last_col) {
        land(r0, c0 + 1);
      } else {
        // Past the last column the cursor goes to the start of the next row. Outside mode C that
        // may be a new one: with 3 used rows, leaving the last column of row 3 lands on (4, 0) and
        // makes used_rows 4. Mode C stays within the used rows.
        const int nr = r0 + 1, nc = mode_c() ? 1 : 0;
        const int most = mode_c() ? g_.used_rows : g_.total_rows;
        if (nr <= most && editable(nr, nc))
          land(nr, nc);
        else
          refuse();
      }
    } else if (k == cb.key_left) {
      if (editable(r0, c0 - 1)) land(r0, c0 - 1);
      else refuse();
    } else if (k == cb.key_up) {
      if (editable(r0 - 1, c0)) land(r0 - 1, c0);
      else refuse();
    } else if (k == cb.key_down) {
      const int most = c0 == 0 ? g_.total_rows : g_.used_rows;
      if (r0 + 1 <= most && editable(r0 + 1, c0)) land(r0 + 1, c0);
      else refuse();
    } else if (k == cb.key_first_field) {
      const int sr = std::clamp(g_.start_row, 0, g_.total_rows), sc = std::clamp(g_.start_column, 0, g_.total_columns);
      if (editable(sr, sc)) land(sr, sc);
      else refuse();
    } else if (k == cb.key_last_field) {
      const int lr = g_.used_rows, lc = std::max(g_.used_columns, mode_c() ? 1 : 0);
      if (editable(lr, lc)) land(lr, lc);
      else refuse();
    } else if (k == cb.key_extra_1 && !mode_c()) {
      if (c0 == 0 && r0 >= 1 && g_.used_rows < g_.total_rows) {
        insert_row(r0);
      } else if (r0 == 0 && c0 >= 1 && g_.used_columns < g_.total_columns) {
        insert_column(c0);
      } else {
        refuse();
        continue;
      }
      draw_cells();
    } else if (k == cb.key_extra_2 && !mode_c()) {
      if (c0 == 0 && r0 >= 1 && r0 <= g_.used_rows) {
        delete_row(r0);
        // The cursor stays put and so meets the row that moved up; if the last row went, it steps
        // back one, but never onto the headings.
        r_row_ = std::min(r0, std::max(g_.used_rows, 1));
      } else if (r0 == 0 && c0 >= 1 && c0 <= g_.used_columns) {
        delete_column(c0);
        c_col_ = std::min(c0, std::max(g_.used_columns, 1));
      } else {
        refuse();
        continue;
      }
      draw_cells();
      scroll_to(r_row_, c_col_);
    } else if (k == cb.key_exit) {
      if (accepted()) break;
    } else if (k == cb.key_extra_1 || k == cb.key_extra_2) {
      refuse();
    }
  }

  RestoreScreenArea(r_, std::max(win_.top, 1), std::max(win_.left, 1), saved);
  cb.colour_input = input_colour;
  r_.scr().color(cb.colour_text, cb.colour_background);
  // The headings were lent for display only and must not stay in the caller's cells as data.
  if (list) {
    cell(0, 0) = "";
    cell(0, 1) = "";
  }
  normalise();
}

}  // namespace

GridCells MakeGridCells(int total_rows, int total_columns) {
  return GridCells(static_cast<size_t>(std::max(total_rows, 0) + 1),
                   std::vector<std::string>(static_cast<size_t>(std::max(total_columns, 0) + 1)));
}

GridWindow PlaceGridWindow(SerialGrid& g) {
  if (g.cell_width < 1 || g.cell_width > kMaxCellWidth || is_serial_list(g)) g.cell_width = 16;
  // At least one row shows unless the grid has none. Taking min(1, total) as the lower bound keeps
  // it from exceeding the upper one, which std::clamp requires.
  g.visible_rows = std::clamp(g.visible_rows, std::min(1, g.total_rows), g.total_rows);
  g.visible_columns = std::clamp(g.visible_columns, std::min(1, g.total_columns), g.total_columns);
  GridWindow w;
  // Five visible rows give 2 * 5 + 4 = 14 lines, and one visible column of width 16 gives 2 * 17 +
  // 2 = 36 columns, shadow included.
  w.height = 2 * g.visible_rows + 4;
  w.width = (g.visible_columns + 1) * (g.cell_width + 1) + 2;
  // A top out of range, 0 for example, puts the window's last line on row 23: a height of 14
  // starts on row 10.
  if (g.top < 1 || g.top > 23 - w.height) g.top = 24 - w.height;
  if (g.left == 1) g.left = 2;
  if (g.left < 1 || g.left > 79 - w.width) g.left = 79 - w.width;
  w.top = g.top;
  w.left = g.left;
  return w;
}

void EditSerialGrid(Run& r, SerialGrid& g, GridCells& cells) {
  // GridEditor indexes the cells without a bounds check, so the label row and column and the full
  // grid must exist first. Larger tables are left as they are.
  if (static_cast<int>(cells.size()) < g.total_rows + 1) cells.resize(static_cast<size_t>(g.total_rows) + 1);
  for (auto& row : cells)
    if (static_cast<int>(row.size()) < g.total_columns + 1) row.resize(static_cast<size_t>(g.total_columns) + 1);
  GridEditor(r, g, cells).run();
}

}  // namespace cvx
