// Options 3 and 4 of the item display: the item's history movements in a date range page by page,
// and its serial and lot movements sorted by row and column label in a scrolling window.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "formats/inserial.h"

namespace cvx {

struct ContextBlock;
class Run;

namespace zqvw {

// The name of a movement type, its number for a type outside 1..12.
std::string TypeName(const std::array<std::string, 13>& names, int type);

// ---- Serial information ----

// The sort letter of a movement type: it orders the movements of one cell on one day ("Z" for a
// type outside the table).
char SerialSortLetter(int type);
// The 58-byte work record of a serial movement.
std::string SerialInfoLine(const SerialLotRecord& s);

struct SerialWindow {
  int height = 0;  // rows, borders included
  int top = 0;
  int lines = 0;   // body rows: lines per page
};
SerialWindow SerialWindowFor(int n);
int SerialLastPage(int n);

struct SerialCursor {
  int page = 1;
  int line = 1;
  bool done = false;
};
// The cursor after the key that ended the row-label field, over n records ("" is Enter).
SerialCursor MoveSerialCursor(const ContextBlock& cb, SerialCursor c, const std::string& key, int n);

// Collects the chain from `first` (0 on return) of INSERIAL open as serial_file into records 1..n
// of the work file, sorts and shows them; nothing without a record. grid_columns above 1 shows the
// column labels.
void ShowSerialInformationOf(Run& r, int32_t& first, int serial_file, int work_file, int grid_columns,
                             const std::array<std::string, 13>& names);

}  // namespace zqvw
}  // namespace cvx
