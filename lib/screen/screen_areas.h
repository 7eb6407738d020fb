// Saved screen areas, the double-line program frame and the framed report-specification screen.
#pragma once

#include <string>
#include <vector>

namespace cvx {

class Run;

// The saved area is a text value: byte 1 = width - 1, byte 2 = height - 1, then the cells of the
// rectangle row by row as character and attribute, then two blanks (2 w h + 4 bytes).
// Rows and columns are 1-based and inclusive. Out of range: nothing happens, saved keeps its value.
void SaveScreenArea(Run& r, int top, int left, int bottom, int right, std::string& saved);
// Puts the saved cells back with the rectangle's top-left corner at (row, column); out of range:
// nothing happens. Cursor and colours are not changed.
void RestoreScreenArea(Run& r, int row, int column, const std::string& saved);

// The program screen's double-line frame over columns 1 to 79: the top line at top_row, inner_rows
// framed rows, the bottom line; the cursor stays behind the bottom-right corner.
void DrawScreenFrame(Run& r, int top_row, int inner_rows);

// Lists are 0-based here: labels[i - 1] is label i. A label missing from the list counts as empty.
struct SpecificationScreenIn {
  std::string title;
  int count = 0;
  std::vector<std::string> labels;
  std::vector<int> answer_columns;  // as they stand: an empty label keeps its column
};
struct SpecificationScreenOut {
  std::vector<int> answer_columns;  // count entries: the column of each label's answer
};
// Clears the screen in colour_background (border colour_border) and draws the framed screen: the
// title in the top line, one label per row from row 3, the bottom line on row 22 or below the last
// label.
SpecificationScreenOut DrawSpecificationScreen(Run& r, const SpecificationScreenIn& in);

}  // namespace cvx
