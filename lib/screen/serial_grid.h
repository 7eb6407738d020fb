// The serial and lot grid: a window of text cells whose first column holds row labels (serial or
// lot numbers), whose first row holds column labels, and whose inner cells hold quantities. It
// serves the label grid of the grid form and the serial list (1024 rows by one column).
#pragma once

#include <string>
#include <vector>

namespace cvx {

class Run;

// cells[r][c], r = 0..total rows, c = 0..total columns; the caller owns them and they are changed
// in place. cells[0][c] are column labels, cells[r][0] row labels, the rest quantities as text.
using GridCells = std::vector<std::vector<std::string>>;
GridCells MakeGridCells(int total_rows, int total_columns);

struct SerialGrid {
  int top = 0, left = 0;                 // window position (in/out: placed on the screen)
  int visible_rows = 0, visible_columns = 0;  // in/out: at most the totals
  int total_rows = 0, total_columns = 0;
  int used_rows = 0, used_columns = 0;   // in/out
  int cell_width = 16;                   // 16 in the serial list
  int numeric = 0;                       // quantity cells take only number keys
  int quantity_cells = 0;                // non-zero: quantities right-justified, "0" shown blank
  int start_row = 1, start_column = 1;
  std::string mode = "C";                // "T" labels only, "C" quantities, "B" both
  int abandoned = 0;                     // out: -1 when the user ends without accepting
  int confirm = 0;                       // non-zero: "Is the serial inventory information correct"
  double limit = 0;                      // in/out: above 0, the quantities' total may not exceed it
  std::string limit_message;
  std::string help;                      // row 25 while a quantity cell is edited
};

// The window on the screen for the sizes asked: the rows, columns and position it takes.
struct GridWindow {
  int top = 0, left = 0, height = 0, width = 0;
};
GridWindow PlaceGridWindow(SerialGrid& g);

void EditSerialGrid(Run& r, SerialGrid& g, GridCells& cells);

}  // namespace cvx
