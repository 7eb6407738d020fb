#include "stockreports/zqsq/requirement_grid.h"

#include <gtest/gtest.h>

#include <ostream>

#include "platform/test_names.h"

namespace cvx::zqsq {
namespace {

struct Collect : GridSink {
  std::vector<std::string> lines;  // "L:" labels, "V:" head and values
  void labels_line(const std::string& l) override { lines.push_back("L:" + l); }
  void values_line(const std::string& v) override { lines.push_back("V:" + v); }
};

struct EmitCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> cells;  // (lot, column) in touch order
  int width;                                               // widened to
  std::vector<std::string> want;                           // the lines of one emit, first labels set
};
void PrintTo(const EmitCase& c, std::ostream* os) { *os << c.name; }

struct Emit : ::testing::TestWithParam<EmitCase> {};

TEST_P(Emit, LaysTheGridOutInLinesOfKCells) {
  const EmitCase& c = GetParam();
  RequirementGrid g;
  for (const auto& [lot, column] : c.cells) g.touch(lot, column);
  g.widen(c.width);
  for (int cell = 0; cell < g.cell_count(); ++cell) g.set_cell(cell, std::to_string(cell + 1));
  std::string head = "H";
  bool first = true;
  Collect out;
  g.emit(head, first, out);
  EXPECT_EQ(out.lines, c.want);
  EXPECT_FALSE(first);
  EXPECT_EQ(head, std::string(kLineHeadWidth, ' '));
}

std::vector<std::pair<std::string, std::string>> one_row_of(int columns) {
  std::vector<std::pair<std::string, std::string>> v;
  for (int c = 1; c <= columns; ++c) v.push_back({"R", "C" + std::to_string(c)});
  return v;
}

const std::string kBlanks(kLineHeadWidth, ' ');

INSTANTIATE_TEST_SUITE_P(
    Cases, Emit,
    ::testing::Values(
        // One column: the row labels across, their cells under them.
        EmitCase{"OneColumnSeveralRows", {{"A", "X"}, {"B", "X"}, {"C", "X"}}, 1, {"L:A B C", "V:H1 2 3"}},
        // Several columns: a row's cells in column order, then the next row; the column labels
        // before every values line, as there are several rows.
        EmitCase{"SeveralColumns",
                 {{"A", "X"}, {"A", "Y"}, {"B", "X"}, {"B", "Y"}},
                 1,
                 {"L:X Y X Y", "V:H1 2 3 4"}},
        // w = 4: k = 110 / 6 = 18 cells on a line, the 19th on the next; one row, so no labels the
        // second time.
        EmitCase{"WidthFourBreaksAfterEighteen",
                 one_row_of(19),
                 4,
                 {"L:C1   C2   C3   C4   C5   C6   C7   C8   C9   C10  C11  C12  C13  C14  C15  C16  C17  C18",
                  "V:H1    2    3    4    5    6    7    8    9   10   11   12   13   14   15   16   17   18",
                  "V:" + kBlanks + "19"}},
        // A cell whose row and column labels are both blank is left out.
        EmitCase{"BothLabelsBlankLeftOut", {{"", ""}, {"", "Y"}, {"B", ""}}, 1, {"L:Y   Y", "V:H2 3 4"}}),
    [](const auto& i) { return testing_names::Name(i.index, i.param.name); });

TEST(RequirementGridCells, UntouchedCellsAreBlankUntilTheFirstEmit) {
  RequirementGrid g;
  g.touch("A", "X");
  g.touch("B", "Y");  // (A, Y) and (B, X) have no record
  g.widen(1);
  std::string head = "H";
  bool first = true;
  Collect out;
  g.emit(head, first, out);
  g.emit(head, first, out);
  ASSERT_EQ(out.lines.size(), 4u);
  EXPECT_EQ(out.lines[1], "V:H0     0");
  EXPECT_EQ(out.lines[3], "V:" + kBlanks + "0 0 0 0");
}

TEST(RequirementGridCells, LabelsMatchWithoutTrailingBlanks) {
  RequirementGrid g;
  g.touch("LOT-7           ", "RED             ");
  EXPECT_EQ(g.cell_of("LOT-7", "RED"), 0);
  EXPECT_EQ(g.cell_of("LOT-8", "RED"), -1);
  EXPECT_EQ(g.width(), 5);
}

}  // namespace
}  // namespace cvx::zqsq
