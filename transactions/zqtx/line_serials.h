// Serial and lot quantities of a transaction line: the grid of the line's item built from its
// receipts and set-up records (or the list of new serial numbers), edited, and kept cell by cell in
// the station's serial work file until the transaction is posted.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lib/data/serial_file.h"
#include "lib/screen/serial_grid.h"

namespace cvx {

class Run;

namespace zqtx {

constexpr size_t kSerialWorkRecordLength = 52;

// The serial work file ZQTX + work tag + ".NEW": records 1..count, no header.
struct SerialWork {
  int file = 12;
  int32_t count = 0;
};

struct SerialWorkRecord {
  std::string code, lot_label, column_label;  // 12, 16, 16
  float quantity = 0, quantity_2 = 0;
};
SerialWorkRecord DecodeSerialWork(const std::string& rec);
std::string EncodeSerialWork(const SerialWorkRecord& w);

// Opens the work file under a tag no other station is using (the tag changes when it must) and
// returns its system name.
std::string OpenSerialWork(Run& r, int n);

// The work file's records of one item, as serial movement entries.
std::vector<SerialEntry> WorkEntriesOf(Run& r, const SerialWork& work, const std::string& code);

struct LineSerialsIn {
  std::string mode = "A";  // "A" a lot grid, "N" a list of new serial numbers
  std::string code;        // 12
  int serial_file = 11;
  int32_t serial_first = 0;
  int cell_width = 16;
  int rows = 1, columns = 1;  // the grid's size
  double limit = 0;
  std::string limit_message;
  std::string prompt;
};

// Shows the line's grid; true when it was accepted, with *total the sum of its cells and every
// cell kept in the work file (cells no longer in the grid set to 0). Abandoned: nothing changes.
bool EnterLineSerials(Run& r, const LineSerialsIn& in, SerialWork& work, double* total, GridCells& labels);

}  // namespace zqtx
}  // namespace cvx
