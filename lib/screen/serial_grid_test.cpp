/*
 * Drives the grid with key scripts, then checks the cells changed in place, the fields of
 * SerialGrid written back, and the screen and beeps of a test station. small() or one_column()
 * sets up the grid and its cells, and run() queues the keys before it calls the editor, which
 * reads them until the user accepts or abandons. Case tables cover the quantity limit, cursor
 * moves, and inserts and deletes. Window placement is tested alone, without a station.
 */
#include "lib/screen/serial_grid.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "lib/base/run.h"
#include "lib/common.h"
#include "lib/toolkit_test_support.h"
#include "platform/test_names.h"
#include "platform/test_station.h"

namespace cvx {
namespace {

// Strips spaces only. Text that is all spaces, or empty, gives ""; without that branch substr
// would get npos as its start and throw.
std::string trim(const std::string& s) {
  const size_t b = s.find_first_not_of(' ');
  return b == std::string::npos ? "" : s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// cb and st stand before r because members are initialised in declaration order and r is built
// from both.
struct Grid : ::testing::Test {
  ContextBlock cb = testing_support::filled_block();
  TestStation st;
  cvx::Run r{cb, st, "ZQMT"};
  SerialGrid g;
  GridCells cells;

  // A 3 by 3 grid using 2 by 2: rows L1, L2, columns C1, C2, quantities 1 to 4.
  void small(const std::string& mode, int start_row, int start_column) {
    // One row and one column stay unused, so a test can take them into use and then meet the
    // total. g is not reset here: numeric, limit or the window position from an earlier call stays
    // in force.
    g.total_rows = g.total_columns = 3;
    g.used_rows = g.used_columns = 2;
    g.visible_rows = g.visible_columns = 3;
    g.cell_width = 8;
    g.quantity_cells = -1;
    g.mode = mode;
    g.start_row = start_row;
    g.start_column = start_column;
    cells = MakeGridCells(3, 3);
    cells[1][0] = "L1";
    cells[2][0] = "L2";
    cells[0][1] = "C1";
    cells[0][2] = "C2";
    cells[1][1] = "1";
    cells[1][2] = "2";
    cells[2][1] = "3";
    cells[2][2] = "4";
  }
  // A one-column grid of `total` rows, `used` of them in use, 16 wide.
  void one_column(int total, int used, const std::string& mode, int start_row, int start_column, int visible = 8) {
    // A fresh SerialGrid drops what an earlier edit wrote back and returns cell_width to 16, so
    // tests must set limit or another width after this call.
    g = SerialGrid{};
    g.total_rows = total;
    g.total_columns = 1;
    g.used_rows = used;
    g.used_columns = 1;
    g.visible_rows = visible;
    g.visible_columns = 1;
    g.mode = mode;
    g.start_row = start_row;
    g.start_column = start_column;
    g.quantity_cells = -1;
    cells = MakeGridCells(total, 1);
  }
  void run(const std::string& keys) {
    // The script must also finish the edit, since a grid still waiting when the keys run out
    // throws ScriptExhausted.
    st.type(keys);
    EditSerialGrid(r, g, cells);
  }
  std::string at(int row, int col) const { return trim(cells[static_cast<size_t>(row)][static_cast<size_t>(col)]); }
};

TEST_F(Grid, TheSerialListShowsItsHeadingsAndReturnsThemEmpty) {
  one_column(1024, 0, "B", 1, 0);
  g.cell_width = 8;  // the list is always 16 wide
  // Nothing here ends the edit, so ScriptExhausted stops it with the window still drawn, and the
  // screen can be read.
  st.type("SN1{Enter}");
  EXPECT_THROW(EditSerialGrid(r, g, cells), ScriptExhausted);
  // Height 20 at row 4, width 36 at column 43.
  EXPECT_EQ(st.row(5).substr(43, 16), "  Serial/Lot #  ");
  EXPECT_EQ(st.row(5).substr(60, 16), "    Quantity    ");
  EXPECT_EQ(st.row(25).find("Enter serial/lot number."), std::string::npos);  // on the quantity now

  one_column(1024, 0, "B", 1, 0);
  // The label comes back in upper case. Saved text fills the cell width, labels padded on the
  // right and quantities on the left.
  run("sn1{Enter}2{F10}");
  EXPECT_EQ(cells[0][0], std::string(16, ' '));
  EXPECT_EQ(cells[0][1], std::string(16, ' '));
  EXPECT_EQ(cells[1][0], PadRight("SN1", 16));
  EXPECT_EQ(cells[1][1], RightJustify("2", 16));
  EXPECT_EQ(g.used_rows, 1);
  EXPECT_EQ(g.abandoned, 0);
}

TEST_F(Grid, ZeroIsShownBlankInQuantityModeAndQuantitiesBlankInLabelMode) {
  small("C", 1, 1);
  g.numeric = -1;
  cells[1][1] = "0";
  EXPECT_THROW(EditSerialGrid(r, g, cells), ScriptExhausted);
  // Window: 3 rows (height 10) at 14, 4 columns of 9 (width 38) at 41; row 1 is screen row 17.
  EXPECT_EQ(st.row(17).substr(41, 8), "L1      ");
  EXPECT_EQ(st.row(17).substr(59, 8), "       2");
  // The zero is in the start cell, which is being edited, so blanks or asterisks are accepted
  // there but no digit.
  EXPECT_EQ(st.row(17).substr(50, 8).find_first_not_of(" *"), std::string::npos);

  small("T", 1, 0);
  EXPECT_THROW(EditSerialGrid(r, g, cells), ScriptExhausted);
  EXPECT_EQ(st.row(17).substr(59, 8), std::string(8, ' '));
  EXPECT_EQ(st.row(15).substr(50, 8), "C1      ");
}

TEST_F(Grid, LabelModeDiscardsATypedQuantity) {
  small("T", 1, 1);
  // {Tab} empties the cell before the 9 is typed, yet the old "1" comes back, only
  // right-justified.
  run("{Tab}9{Enter}{F10}");
  EXPECT_EQ(cells[1][1], RightJustify("1", 8));
  EXPECT_EQ(cells[1][2], RightJustify("2", 8));
}

struct LimitCase {
  double limit;
  bool passes;
  double returned;
};
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.limit; }

class GridLimit : public Grid, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(GridLimit, TheTotalIsCheckedAgainstTheLimitRoundedFirst) {
  const LimitCase& c = GetParam();
  one_column(3, 3, "C", 1, 1);
  g.limit = c.limit;
  g.limit_message = "Total exceeds quantity in stock.";
  cells[1][1] = "4";
  cells[2][1] = "3.5";
  cells[3][1] = "2.5";
  // Over the limit: the message, then "continue?" answered no.
  run(c.passes ? "{F10}" : "{F10}{Enter}N");
  EXPECT_EQ(g.abandoned, c.passes ? 0 : -1);
  EXPECT_DOUBLE_EQ(g.limit, c.returned);
  EXPECT_EQ(st.trimmed_row(25), "");
}

INSTANTIATE_TEST_SUITE_P(Limits, GridLimit,
                         ::testing::Values(LimitCase{10, true, 10}, LimitCase{9.9, false, 9.9},
                                           LimitCase{9.99995, true, 10}, LimitCase{0, true, 0}),
                         [](const auto& i) { return testing_names::Name(i.index, i.param.limit); });

TEST_F(Grid, NoToTheQuestionAndNoToContinuingAbandonsYesToContinuingEditsOn) {
  small("T", 1, 0);
  g.confirm = -1;
  // The first N says the information is not correct, the second declines to go on editing.
  run("{F10}NN");
  EXPECT_EQ(g.abandoned, -1);

  small("T", 1, 0);
  g.confirm = -1;
  // Y after N returns to the label at (1,0), where X9 joins the existing L1 because no {Tab}
  // emptied the cell. The second {F10} asks again and Y accepts.
  run("{F10}NYX9{Enter}{F10}Y");
  EXPECT_EQ(g.abandoned, 0);
  EXPECT_EQ(at(1, 0), "L1X9");
}

struct PlaceCase {
  int top, left, visible_rows, visible_columns, width;
  int want_top, want_left, want_rows;
  int total_rows = 10;
};
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.top << "," << c.left; }

class GridPlace : public ::testing::TestWithParam<PlaceCase> {};

// A window is 2 lines per row plus 4 high, and each column, labels included, takes its width plus
// 1, with 2 more for the whole. Three rows by three columns of 16 give height 10 and width 4 * 17
// + 2 = 70, so position 0,0 becomes row 24 - 10 = 14 and column 79 - 70 = 9.
TEST_P(GridPlace, TheWindowIsMovedOntoTheScreen) {
  const PlaceCase& c = GetParam();
  SerialGrid g;
  g.total_rows = c.total_rows;
  g.total_columns = 5;
  g.top = c.top;
  g.left = c.left;
  g.visible_rows = c.visible_rows;
  g.visible_columns = c.visible_columns;
  g.cell_width = c.width;
  const GridWindow w = PlaceGridWindow(g);
  EXPECT_EQ(w.top, c.want_top);
  EXPECT_EQ(w.left, c.want_left);
  EXPECT_EQ(g.visible_rows, c.want_rows);
  EXPECT_EQ(w.height, 2 * c.want_rows + 4);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, GridPlace,
    ::testing::Values(PlaceCase{10, 5, 8, 3, 16, 4, 5, 8},   // height 20 at row 10 goes to row 4
                      PlaceCase{0, 0, 3, 3, 16, 14, 9, 3},   // width 70: column 79 - 70
                      PlaceCase{2, 1, 3, 2, 10, 2, 2, 3},    // column 1 becomes 2
                      PlaceCase{2, 40, 3, 3, 16, 2, 9, 3},   // too far right
                      PlaceCase{5, 5, 40, 1, 0, 5, 5, 6, 6}),  // at most the total; width 0 is 16
    [](const auto& i) { return testing_names::Name(i.index, "row", i.param.top, "col", i.param.left); });

// Each key at the grid's edges: where the cursor ends ("{Tab}X" marks the cell), the used extents
// and the beeps.
struct KeyCase {
  const char* mode;
  int start_row, start_col;
  const char* keys;
  int row, col, used_rows, used_cols, bells;
};
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.mode << " " << c.keys; }

class GridKeys : public Grid, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(GridKeys, MoveTheCursorWithinTheRules) {
  const KeyCase& c = GetParam();
  small(c.mode, c.start_row, c.start_col);
  // {Tab} clears the cell where the cursor stopped, so X becomes its whole text. Beeps are
  // compared exactly, so these added keys must cause none.
  run(std::string(c.keys) + "{Tab}X{F10}");
  EXPECT_EQ(at(c.row, c.col), "X") << st.dump();
  EXPECT_EQ(g.used_rows, c.used_rows);
  EXPECT_EQ(g.used_columns, c.used_cols);
  EXPECT_EQ(st.keyboard.bells(), c.bells);
}

// For example, from (0,2) in "B" the first {Right} takes column 3 into use. That is the total, so
// the second {Right} adds nothing and goes on to (1,0) without a beep.
INSTANTIATE_TEST_SUITE_P(
    Edges, GridKeys,
    ::testing::Values(KeyCase{"C", 1, 1, "{Up}", 1, 1, 2, 2, 1},              // no row 0 in "C"
                      KeyCase{"C", 1, 1, "{Left}", 1, 1, 2, 2, 1},            // a named row keeps its label
                      KeyCase{"C", 1, 2, "{Enter}", 2, 1, 2, 2, 0},           // end of row: column 1 below
                      KeyCase{"C", 2, 2, "{Right}", 2, 2, 2, 2, 1},           // past the last used cell
                      KeyCase{"C", 2, 1, "{Down}", 2, 1, 2, 2, 1},            // no unused rows off column 0
                      KeyCase{"T", 1, 1, "{Up}", 0, 1, 2, 2, 0},              // labels in "T"
                      KeyCase{"T", 0, 1, "{Left}", 0, 1, 2, 2, 1},            // the corner is no cell
                      KeyCase{"B", 1, 2, "{Enter}", 2, 0, 2, 2, 0},           // end of row: column 0 below
                      KeyCase{"B", 2, 0, "{Down}", 3, 0, 3, 2, 0},            // a new row taken into use
                      KeyCase{"B", 2, 0, "{Down}{Down}", 3, 0, 3, 2, 1},      // not past the total
                      KeyCase{"B", 0, 2, "{Right}", 0, 3, 2, 3, 0},           // a new column on row 0
                      KeyCase{"B", 0, 2, "{Right}{Right}", 1, 0, 2, 3, 0},    // row 0 ends at the total
                      KeyCase{"B", 2, 2, "{Home}", 2, 2, 2, 2, 0},            // back to the start cell
                      KeyCase{"B", 1, 0, "{Home}{End}", 2, 2, 2, 2, 0}),      // the last used cell
    [](const auto& i) { return testing_names::Name(i.index, i.param.mode, i.param.keys); });

TEST_F(Grid, QuantityModeEndsOnEnterWithAnEmptyLastCell) {
  small("C", 2, 2);
  // No {F10} is needed: {Tab} empties the last used cell and {Enter} on it accepts the grid.
  run("{Tab}{Enter}");
  EXPECT_EQ(g.abandoned, 0);
  EXPECT_EQ(at(2, 2), "");
  EXPECT_EQ(at(2, 1), "3");
}

// Insert and delete in the label modes: where the labels and quantities go.
struct EditCase {
  const char* what;
  const char* mode;
  int start_row, start_col;
  const char* keys;
  int used_rows, used_cols, bells;
  std::vector<std::tuple<int, int, std::string>> cells;
};
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.what; }

class GridEdits : public Grid, public ::testing::WithParamInterface<EditCase> {};

TEST_P(GridEdits, MoveTheLaterRowsOrColumns) {
  const EditCase& c = GetParam();
  small(c.mode, c.start_row, c.start_col);
  run(c.keys);
  EXPECT_EQ(g.used_rows, c.used_rows);
  EXPECT_EQ(g.used_columns, c.used_cols);
  EXPECT_EQ(st.keyboard.bells(), c.bells);
  for (const auto& [row, col, text] : c.cells) EXPECT_EQ(at(row, col), text) << row << "," << col;
}

// In the insert case {F1} on C1 moves C1 and its 1 to column 2 and leaves the quantity under NEW
// blank. In "C" both keys are refused with one beep each.
INSTANTIATE_TEST_SUITE_P(
    LabelModes, GridEdits,
    ::testing::Values(
        EditCase{"row deleted in T", "T", 1, 0, "{F2}{F10}", 1, 2, 0, {{1, 0, "L2"}, {1, 1, "3"}, {2, 0, ""}}},
        EditCase{"column inserted in B", "B", 0, 1, "{F1}NEW{F10}", 2, 3, 0,
                 {{0, 1, "NEW"}, {0, 2, "C1"}, {1, 2, "1"}, {1, 1, ""}}},
        EditCase{"column deleted in B", "B", 0, 1, "{F2}{F10}", 2, 1, 0, {{0, 1, "C2"}, {2, 1, "4"}}},
        EditCase{"neither in C", "C", 1, 1, "{F1}{F2}{F10}", 2, 2, 2, {{1, 1, "1"}}}),
    [](const auto& i) { return testing_names::Name(i.index, i.param.what); });

// The new row gets a blank label but quantity 1, unlike the column inserted above, whose quantity
// starts blank. Row "B" moves from 2 to 3.
TEST_F(Grid, ARowInsertedInAOneColumnGridHoldsOne) {
  one_column(5, 2, "B", 2, 0);
  cells[1][0] = "A";
  cells[2][0] = "B";
  cells[1][1] = cells[2][1] = "1";
  run("{F1}{F10}");
  EXPECT_EQ(g.used_rows, 3);
  EXPECT_EQ(at(2, 0), "");
  EXPECT_EQ(cells[2][1], RightJustify("1", 16));
  EXPECT_EQ(at(3, 0), "B");
}

TEST_F(Grid, TheWindowScrollsWithTheCursor) {
  one_column(20, 20, "C", 1, 1, 3);
  for (int k = 1; k <= 20; ++k) cells[static_cast<size_t>(k)][0] = "LOT" + std::to_string(k);
  // Three steps from row 1 reach row 4, so with three rows visible the window has to start at row
  // 2.
  st.type("{Down}{Down}{Down}");
  EXPECT_THROW(EditSerialGrid(r, g, cells), ScriptExhausted);
  // Rows 2 to 4 in view: the first cell row (screen row 17) shows LOT2.
  EXPECT_EQ(st.row(17).substr(static_cast<size_t>(g.left), 4), "LOT2");
  // Each grid row takes two screen lines, so the third row in view is at 17 + 2 * 2 = 21.
  EXPECT_EQ(st.row(21).substr(static_cast<size_t>(g.left), 4), "LOT4");
}

}  // namespace
}  // namespace cvx
