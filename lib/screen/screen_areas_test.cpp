/*
 * Exercises saved areas, the program frame and the specification screen on a simulated screen
 * whose cells, cursor and colours can be read back. The area tests fill the screen with a pattern,
 * save a rectangle and compare bytes or cells; calls with bad bounds must leave the text or the
 * screen as it was. The drawing tests compare rows, selected attributes and the columns reported
 * for the answers.
 */
#include "lib/screen/screen_areas.h"

#include <gtest/gtest.h>

#include "platform/test_names.h"

#include "lib/base/run.h"
#include "lib/toolkit_test_support.h"
#include "platform/test_station.h"

namespace cvx {
namespace {

using testing_support::ch;

struct ScreenAreas : ::testing::Test {
  ContextBlock cb = testing_support::filled_block();
  TestStation st;
  cvx::Run r{cb, st, "ZQRE"};

  // Every cell gets its own character and attribute, so misplaced bytes show.
  void fill_pattern() {
    // Row 6, column 21 gets 'B', as 27 mod 26 is 1, and attribute 6 * 7 + 21 = 63. A shift by one
    // row or one column changes both bytes.
    for (int row = 1; row <= kRows; ++row)
      for (int col = 1; col <= kCols; ++col)
        st.screen_mem.set_cell(row, col, Cell{static_cast<uint8_t>('A' + (row + col) % 26),
                                              static_cast<uint8_t>((row * 7 + col) & 0x7f)});
  }
};

TEST_F(ScreenAreas, SavedAreaHoldsSizeBytesAndCellsRowByRow) {
  fill_pattern();
  std::string saved;
  SaveScreenArea(r, 5, 20, 10, 59, saved);
  // 40 columns by 6 rows at two bytes a cell, plus two size bytes and two blanks: 480 + 4.
  ASSERT_EQ(saved.size(), 484u);
  EXPECT_EQ(static_cast<unsigned char>(saved[0]), 39);
  EXPECT_EQ(static_cast<unsigned char>(saved[1]), 5);
  // Row 6, column 21: second row, second cell of the rectangle.
  const size_t at = 2 + 2 * (40 * 1 + 1);
  EXPECT_EQ(static_cast<unsigned char>(saved[at]), st.screen_mem.cell(6, 21).ch);
  EXPECT_EQ(static_cast<unsigned char>(saved[at + 1]), st.screen_mem.cell(6, 21).attr);
  EXPECT_EQ(saved.substr(482), "  ");
}

TEST_F(ScreenAreas, RestorePutsCellsBackAndLeavesCursorAndColours) {
  fill_pattern();
  const Screen::Memory before = st.screen_mem.memory();
  std::string saved;
  SaveScreenArea(r, 3, 70, 8, 80, saved);
  // The screen is cleared and cursor and colours get values of their own, so a restore that
  // printed its cells instead of setting them would be noticed.
  st.screen_mem.cls();
  st.screen_mem.locate(12, 7);
  st.screen_mem.color(2, 5);
  RestoreScreenArea(r, 3, 70, saved);
  for (int row = 3; row <= 8; ++row)
    for (int col = 70; col <= 80; ++col) EXPECT_EQ(st.screen_mem.cell(row, col), before[(row - 1) * 80 + col - 1]);
  EXPECT_EQ(st.screen_mem.cell(2, 70).ch, ' ');
  EXPECT_EQ(st.screen_mem.cursor_row(), 12);
  EXPECT_EQ(st.screen_mem.cursor_col(), 7);
  EXPECT_EQ(st.screen_mem.fg(), 2);
  EXPECT_EQ(st.screen_mem.bg(), 5);
}

struct Rect {
  int top, left, bottom, right;
};
void PrintTo(const Rect& c, std::ostream* os) { *os << testing_names::Name(0, "rows", c.top, c.bottom, "columns", c.left, c.right).substr(2); }
class SaveOutOfRange : public ScreenAreas, public ::testing::WithParamInterface<Rect> {};

TEST_P(SaveOutOfRange, KeepsTheSavedText) {
  std::string saved = "kept";
  const Rect& c = GetParam();
  SaveScreenArea(r, c.top, c.left, c.bottom, c.right, saved);
  EXPECT_EQ(saved, "kept");
}
// Each case breaks one limit: the bottom row, the right column, the top row, then the left column.
INSTANTIATE_TEST_SUITE_P(Bounds, SaveOutOfRange,
                         ::testing::Values(Rect{1, 1, 26, 80}, Rect{1, 1, 25, 81}, Rect{0, 1, 5, 5},
                                           Rect{1, 0, 5, 5}),
    [](const auto& i) { return testing_names::Name(i.index, "rows", i.param.top, i.param.bottom, "columns", i.param.left, i.param.right); });

TEST_F(ScreenAreas, RestoreOutsideTheScreenDoesNothing) {
  fill_pattern();
  std::string saved;
  SaveScreenArea(r, 1, 1, 2, 2, saved);
  st.screen_mem.cls();
  const Screen::Memory blank = st.screen_mem.memory();
  // The corner is put one step past each edge in turn: above row 1 and below the last row, left of
  // column 1 and right of column 80.
  for (auto [row, col] : {std::pair{0, 1}, {26, 1}, {1, 0}, {1, 81}}) {
    RestoreScreenArea(r, row, col, saved);
    EXPECT_EQ(st.screen_mem.memory(), blank) << row << "," << col;
  }
}

TEST_F(ScreenAreas, ScreenFrameSpansColumnsOneTo79) {
  // The frame sets no background of its own, so the 1 given here must reappear in its cells.
  st.screen_mem.color(7, 1);
  DrawScreenFrame(r, 2, 3);
  EXPECT_EQ(st.row(2).substr(0, 79), ch(201) + std::string(77, char(205)) + ch(187));
  for (int row = 3; row <= 5; ++row) {
    EXPECT_EQ(st.row(row)[0], char(186));
    EXPECT_EQ(st.row(row)[78], char(186));
    EXPECT_EQ(st.row(row).substr(1, 77), std::string(77, ' '));
  }
  EXPECT_EQ(st.row(6).substr(0, 79), ch(200) + std::string(77, char(205)) + ch(188));
  EXPECT_EQ(st.screen_mem.cell(2, 1).attr, make_attr(cb.colour_frame, 1));
  EXPECT_EQ(st.screen_mem.cursor_row(), 6);
  EXPECT_EQ(st.screen_mem.cursor_col(), 80);
  EXPECT_EQ(st.screen_mem.fg(), cb.colour_text);
}

std::vector<std::string> labels(int n) {
  std::vector<std::string> v;
  for (int i = 1; i <= n; ++i) v.push_back("Question " + std::to_string(i));
  return v;
}

TEST_F(ScreenAreas, SpecificationScreenWithSixteenLabels) {
  SpecificationScreenOut out = DrawSpecificationScreen(r, {"Price List", 16, labels(16), {}});
  // A 10-character title: 64 horizontal lines, then the title between blanks, one line, corner.
  EXPECT_EQ(st.row(1).substr(0, 79), ch(201) + std::string(64, char(205)) + " Price List " + ch(205) + ch(187));
  // After the corner and 64 line characters a blank stands in column 66, so the title starts in
  // 67, already in the text colour.
  EXPECT_EQ(st.screen_mem.cell(1, 67).attr, make_attr(cb.colour_text, cb.colour_background));
  EXPECT_EQ(st.screen_mem.cell(1, 1).attr, make_attr(cb.colour_frame, cb.colour_background));
  EXPECT_EQ(st.trimmed_row(3), ch(186) + "   Question 1?" + std::string(63, ' ') + ch(186));
  EXPECT_EQ(st.row(18).substr(4, 13), "Question 16? ");
  for (int row = 19; row <= 21; ++row) EXPECT_EQ(st.trimmed_row(row), ch(186) + std::string(77, ' ') + ch(186));
  EXPECT_EQ(st.row(22).substr(0, 79), ch(200) + std::string(77, char(205)) + ch(188));
  ASSERT_EQ(out.answer_columns.size(), 16u);
  EXPECT_EQ(out.answer_columns[0], 5 + 10 + 2);   // "Question 1" then "?" and a blank
  EXPECT_EQ(out.answer_columns[15], 5 + 11 + 2);
  EXPECT_EQ(st.screen_mem.border(), cb.colour_border);
  EXPECT_EQ(st.screen_mem.fg(), cb.colour_text);
}

TEST_F(ScreenAreas, SpecificationScreenWithTwentyLabelsHasTheBottomLineOnRow23) {
  // Twenty labels fill rows 3 to 22 and so push the bottom line one row down.
  DrawSpecificationScreen(r, {"Report", 20, labels(20), {}});
  EXPECT_EQ(st.row(22).substr(4, 12), "Question 20?");
  EXPECT_EQ(st.row(23).substr(0, 79), ch(200) + std::string(77, char(205)) + ch(188));
}

TEST_F(ScreenAreas, EmptyLabelKeepsItsAnswerColumn) {
  // An answer starts behind the label, its question mark and a blank: 5 + 3 + 2 = 10 for "One" and
  // 5 + 5 + 2 = 12 for "Three". The 44 given for the empty label survives.
  SpecificationScreenOut out = DrawSpecificationScreen(r, {"T", 3, {"One", "", "Three"}, {0, 44, 0}});
  EXPECT_EQ(out.answer_columns, (std::vector<int>{10, 44, 12}));
  EXPECT_EQ(st.trimmed_row(4), ch(186) + std::string(77, ' ') + ch(186));
}

}  // namespace
}  // namespace cvx
